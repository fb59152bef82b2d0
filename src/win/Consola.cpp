// La consola de Windows: la pausa es la orden "pause" del intérprete.
#include <io.h>

#include <cstdlib>

#include "Consola.h"
#include "Plataforma.h"

namespace Consola {

namespace Plataforma {

// En Windows escribir en un tubo roto ya es un error de escritura.
void PrepararSalida() {}

int LeerEntrada(char* destino, int cuantos) {
  // En modo texto, como la consola: CR LF llega como LF y Ctrl-Z es el fin.
  return _read(0, destino, static_cast<unsigned>(cuantos));
}

// _read no deja la entrada sin espera: un EAGAIN aquí es un error más.
bool EsperarEntrada() { return false; }

int Escribir(int descriptor, const char* datos, int cuantos) {
  // En modo texto, como la salida de la consola: cada LF sale como CR LF.
  return _write(descriptor, datos, static_cast<unsigned>(cuantos));
}

}  // namespace Plataforma

void Pausa() {
  // Sin este vaciado, con la salida redirigida la última fila del producto
  // llegaría después del aviso de "pause". Con la salida perdida nadie ve
  // el aviso: "pause" esperaría una tecla que nadie sabe que debe pulsar.
  if (!SalidaCorrecta()) return;
  std::system("pause");
}

}  // namespace Consola
