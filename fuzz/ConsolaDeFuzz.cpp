// La capa de plataforma del diálogo en el fuzzer: los flujos son los que pone
// el objetivo y la pausa no espera, sea cual sea la entrada del proceso.
#include <iostream>

#include "Consola.h"

namespace Consola {

Flujos::Flujos() : anterior_(nullptr) {}
Flujos::~Flujos() {}
Flujos::int_type Flujos::underflow() {
  // No se usa: std::cin lee de lo que el objetivo le haya puesto.
  (void)bufer_;
  (void)anterior_;
  (void)terminada_;
  return traits_type::eof();
}

void Pausa() {
  std::cout.flush();
  std::cout << "Presione una tecla para continuar . . . " << std::endl;
}

bool SalidaCorrecta() { return std::cout.flush().good(); }

}  // namespace Consola
