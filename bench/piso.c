/* El piso del diálogo: solo escribe con stdio los bytes de una ejecución
   entera, vaciando la salida tras cada fin de línea como hace el programa. */
#include <stdio.h>
#include <string.h>

#include "salida_esperada.h"

int main(void) {
  const char* p = kSalidaEsperada;
  const char* const fin = p + sizeof kSalidaEsperada - 1;
  while (p < fin) {
    const char* nl = memchr(p, '\n', (size_t)(fin - p));
    const char* corte = nl ? nl + 1 : fin;
    fwrite(p, 1, (size_t)(corte - p), stdout);
    if (nl) fflush(stdout);
    p = corte;
  }
  return 0;
}
