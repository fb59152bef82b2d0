// Ayuda de las pruebas: una consola cuya entrada es un texto dado y cuya
// salida se recoge entera, con los Consola::Flujos del programa en medio.
#ifndef CMATRIZ_PRUEBAS_CAPTURA_H
#define CMATRIZ_PRUEBAS_CAPTURA_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "Consola.h"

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
class ConsolaDePrueba : private Consola::Extremos {
 public:
  explicit ConsolaDePrueba(std::string entrada = "",
                           std::size_t trozo = std::numeric_limits<int>::max())
      : entrada_(std::move(entrada)), trozo_(trozo) {}
  ConsolaDePrueba(const ConsolaDePrueba&) = delete;
  ConsolaDePrueba& operator=(const ConsolaDePrueba&) = delete;

  Consola::Flujos& Flujos() { return flujos_; }

  // Todo lo escrito hasta ahora, con lo pendiente.
  std::string Salida() {
    flujos_.Vaciar();
    return Entregado();
  }
  // Lo que la entrada aún no ha consumido.
  std::string Resto() {
    std::string resto;
    for (int c = flujos_.Actual(); c != Consola::Flujos::kFin; c = flujos_.Siguiente())
      resto += static_cast<char>(c);
    return resto;
  }
  // Cada escritura que llegó a la salida, en orden.
  const std::vector<std::string>& Escrituras() const { return escrituras_; }
  // Lo que había llegado a la salida cuando se leyó la entrada por primera
  // vez, y cuántas veces se leyó.
  const std::string& SalidaAlLeer() const { return salidaAlLeer_; }
  int Lecturas() const { return lecturas_; }
  // Desde ahora, cada escritura falla, como en un disco lleno.
  void PerderLaSalida() { perdida_ = true; }

 private:
  int Leer(char* destino, int cuantos) override {
    if (lecturas_++ == 0) salidaAlLeer_ = Entregado();
    std::size_t n = std::min({static_cast<std::size_t>(cuantos), trozo_,
                              entrada_.size() - siguiente_});
    entrada_.copy(destino, n, siguiente_);
    siguiente_ += n;
    return static_cast<int>(n);
  }
  bool EsperarEntrada() override { return false; }
  // Lo que ya llegó a la salida, sin lo pendiente.
  std::string Entregado() const {
    std::string texto;
    for (const std::string& e : escrituras_) texto += e;
    return texto;
  }
  int Escribir(const char* datos, int cuantos) override {
    if (perdida_) {
      errno = ENOSPC;
      return -1;
    }
    escrituras_.emplace_back(datos, static_cast<std::size_t>(cuantos));
    return cuantos;
  }

  std::string entrada_;
  std::size_t trozo_;
  std::size_t siguiente_ = 0;
  std::vector<std::string> escrituras_;
  std::string salidaAlLeer_;
  int lecturas_ = 0;
  bool perdida_ = false;
  // La última: se vacía en su destructor, con lo demás aún vivo.
  Consola::Flujos flujos_{*this};
};

// Lo que escribe `accion` en la salida estándar, con `entrada` como entrada.
template <class Accion>
std::string Capturar(Accion accion, const std::string& entrada = "") {
  ConsolaDePrueba consola(entrada);
  accion();
  return consola.Salida();
}

#endif
