// El sistema de Windows: los descriptores 0, 1 y 2 de la biblioteca de C en
// modo texto, y la pausa de la orden "pause" del intérprete.
#ifndef CMATRIZ_WIN_SISTEMA_WINDOWS_H
#define CMATRIZ_WIN_SISTEMA_WINDOWS_H

#include "Sistema.h"

namespace Consola {

class SistemaWindows final : public Sistema {
 public:
  SistemaWindows();

  int Leer(char* destino, int cuantos) override;
  // _read no deja la entrada ni la salida sin espera: un EAGAIN aquí es un
  // error más.
  bool EsperarEntrada() override { return false; }
  int Escribir(Canal canal, const char* datos, int cuantos) override;
  bool EsperarSalida(Canal) override { return false; }
  bool EntradaEsTerminal() override;
  // La orden "pause": escribe su aviso y espera la tecla. Su resultado no se
  // mira.
  void EsperarTecla() override;
  bool PausaPropia() override { return true; }

 private:
  bool sinEntrada_;
};

}  // namespace Consola

#endif
