#include "SistemaWindows.h"

#include <windows.h>

#include <errno.h>
#include <io.h>

#include <cstdint>
#include <cstdlib>

namespace Consola {

namespace {

// Si el descriptor 0 no tiene entrada detrás: sin manejador de Windows (la
// entrada cerrada, <&-), o con uno de un directorio. El intérprete de
// órdenes no deja redirigir desde un directorio; Wine, con la entrada
// cerrada, pone en el descriptor 0 el directorio de trabajo.
bool SinEntrada() {
  const std::intptr_t manejador = _get_osfhandle(0);
  if (manejador == -1 || manejador == -2) return true;
  FILE_STANDARD_INFO informacion;
  return GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(manejador), FileStandardInfo,
                                      &informacion, sizeof informacion) &&
         informacion.Directory;
}

}  // namespace

SistemaWindows::SistemaWindows() : sinEntrada_(SinEntrada()) {}

int SistemaWindows::Leer(char* destino, int cuantos) {
  // Sin entrada, como en POSIX con el descriptor 0 cerrado: una vacía. Una
  // abierta solo para escribir sí tiene manejador, y _read da EBADF: un
  // error, como en POSIX.
  if (sinEntrada_) return 0;
  // En modo texto, como la consola: CR LF llega como LF y Ctrl-Z es el fin.
  return _read(0, destino, static_cast<unsigned>(cuantos));
}

int SistemaWindows::Escribir(Canal canal, const char* datos, int cuantos) {
  // En modo texto, como la salida de la consola: cada LF sale como CR LF.
  const int n = _write(canal == Canal::Salida ? 1 : 2, datos, static_cast<unsigned>(cuantos));
  // Un tubo cuyo lector se fue: la biblioteca de C lo da como EINVAL.
  if (n < 0) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED)
      errno = EPIPE;
  }
  return n;
}

bool SistemaWindows::EntradaEsTerminal() { return _isatty(0) != 0; }

void SistemaWindows::EsperarTecla() { std::system("pause"); }

Sistema& SistemaDelProceso() {
  // La entrada se mira la primera vez, no antes de main.
  static SistemaWindows delProceso;
  return delProceso;
}

}  // namespace Consola
