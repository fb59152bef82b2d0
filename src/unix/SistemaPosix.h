// El sistema de los POSIX (Linux, macOS, los BSD): los descriptores 0, 1 y 2
// con read, write y poll, y la pausa propia (Tecla.h).
#ifndef CMATRIZ_UNIX_SISTEMA_POSIX_H
#define CMATRIZ_UNIX_SISTEMA_POSIX_H

#include "Sistema.h"

namespace Consola {

class SistemaPosix final : public Sistema {
 public:

  int Leer(char* destino, int cuantos) override;
  bool EsperarEntrada() override;
  int Escribir(Canal canal, const char* datos, int cuantos) override;
  bool EsperarSalida(Canal canal) override;
  bool EntradaEsTerminal() override;
  void EsperarTecla() override;
  bool PausaPropia() override { return false; }
};

}  // namespace Consola

#endif
