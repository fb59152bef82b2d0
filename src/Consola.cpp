#include "Consola.h"

#include <cstdio>
#include <iostream>

#include "Plataforma.h"

namespace Consola {

Flujos::Flujos() : anterior_(std::cin.rdbuf(this)) {
  Plataforma::PrepararSalida();
}

Flujos::~Flujos() { std::cin.rdbuf(anterior_); }

Flujos::int_type Flujos::underflow() {
  // Un terminal, a diferencia de un fichero, responde a una lectura tras el
  // fin esperando otra línea: una vez visto el fin no se vuelve a leer.
  if (terminada_) return traits_type::eof();
  // En un terminal cada lectura trae una línea; de un tubo o un fichero,
  // lo que haya, sin esperar a llenar el búfer.
  const int n = Plataforma::LeerEntrada(bufer_, static_cast<int>(sizeof bufer_));
  if (n <= 0) {
    terminada_ = true;
    return traits_type::eof();
  }
  setg(bufer_, bufer_, bufer_ + n);
  return traits_type::to_int_type(bufer_[0]);
}

bool SalidaCorrecta() {
  std::cout.flush();
  const bool escrita = std::cout.good();
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && escrita;
}

}  // namespace Consola
