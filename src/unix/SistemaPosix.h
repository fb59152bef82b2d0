// El sistema de POSIX: los descriptores 0, 1 y 2 con read, write y poll, y
// la pausa propia (Espera.h). Se compila y se prueba en Linux con glibc; en
// los BSD debería compilar y funcionar, sin que nada lo pruebe; macOS no
// tiene ppoll, con que espera la pausa.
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
