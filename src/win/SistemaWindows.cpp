#include "SistemaWindows.h"

#include <errno.h>
#include <io.h>

#include <cstdlib>

namespace Consola {

int SistemaWindows::Leer(char* destino, int cuantos) {
  // Un descriptor sin nada detrás (la entrada cerrada, <&-) es una entrada
  // vacía, como en POSIX. Bajo Wine ese descriptor puede estar abierto, pero
  // sin un manejador de Windows detrás.
  const intptr_t manejador = _get_osfhandle(0);
  if (manejador == -1 || manejador == -2) return 0;
  // En modo texto, como la consola: CR LF llega como LF y Ctrl-Z es el fin.
  return _read(0, destino, static_cast<unsigned>(cuantos));
}

int SistemaWindows::Escribir(Canal canal, const char* datos, int cuantos) {
  // En modo texto, como la salida de la consola: cada LF sale como CR LF.
  return _write(canal == Canal::Salida ? 1 : 2, datos, static_cast<unsigned>(cuantos));
}

bool SistemaWindows::EntradaEsTerminal() { return _isatty(0) != 0; }

void SistemaWindows::EsperarTecla() { std::system("pause"); }

Sistema& SistemaDelProceso() {
  static SistemaWindows delProceso;
  return delProceso;
}

}  // namespace Consola
