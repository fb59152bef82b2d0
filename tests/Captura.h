// Ayuda de las pruebas: una consola cuya entrada es un texto dado y cuya
// salida se recoge entera, con los Consola::Flujos del programa sobre el
// sistema de las pruebas (SistemaDePrueba.h).
#ifndef CMATRIZ_PRUEBAS_CAPTURA_H
#define CMATRIZ_PRUEBAS_CAPTURA_H

#include <cstddef>
#include <limits>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "Consola.h"
#include "SistemaDePrueba.h"

// Coma decimal y puntos de millar, como en muchas configuraciones regionales.
inline std::locale ConComaDecimal() {
  struct ComaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  return std::locale(std::locale::classic(), new ComaDecimal);
}

// Mientras vive, la consola del diálogo (Consola::Estandar()). La entrada
// llega a trozos de `trozo` bytes como mucho, como de un terminal lento o un
// tubo: con trozos de 1 ningún número está nunca entero en el búfer; con
// trozos mayores, los largos pasan de un trozo al siguiente.
class ConsolaDePrueba {
 public:
  explicit ConsolaDePrueba(std::string entrada = "",
                           std::size_t trozo = static_cast<std::size_t>(std::numeric_limits<int>::max()))
      : sistema_(std::move(entrada), trozo) {}
  ConsolaDePrueba(const ConsolaDePrueba&) = delete;
  ConsolaDePrueba& operator=(const ConsolaDePrueba&) = delete;

  Consola::Flujos& Flujos() { return flujos_; }
  SistemaDePrueba& Sistema() { return sistema_; }

  // Todo lo escrito hasta ahora, con lo pendiente.
  std::string Salida() {
    flujos_.Vaciar();
    return sistema_.Salida();
  }
  // Lo que la entrada aún no ha consumido.
  std::string Resto() {
    std::string resto;
    for (int c = flujos_.Actual(); c != Consola::Flujos::kFin; c = flujos_.Siguiente())
      resto += static_cast<char>(c);
    return resto;
  }
  // Cada escritura que llegó a la salida, en orden.
  std::vector<std::string> Escrituras() const {
    std::vector<std::string> escrituras;
    for (const auto& s : sistema_.Sucesos())
      if (s.tipo == SistemaDePrueba::Suceso::Salida) escrituras.push_back(s.texto);
    return escrituras;
  }

 private:
  SistemaDePrueba sistema_;
  // La última: se vacía en su destructor, con el sistema aún vivo.
  Consola::Flujos flujos_{sistema_};
};

// Lo que escribe `accion` en la salida estándar, con `entrada` como entrada.
template <class Accion>
std::string Capturar(Accion accion, const std::string& entrada = "") {
  ConsolaDePrueba consola(entrada);
  accion();
  return consola.Salida();
}

#endif
