// El lector de números con bytes cualquiera, frente a la conversión de la
// biblioteca estándar del texto que recogió, de una vez. Los bytes llegan
// por la consola de verdad (Consola::Flujos en std::cin), a trozos y con
// EINTR y EAGAIN de por medio.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "Consola.h"
#include "Numero.h"
#include "PlataformaDeFuzz.h"

namespace {

constexpr float kCentinela = -12345.5f;

bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// Lo consumido: lo entregado menos lo que aún espera en el búfer.
std::size_t Posicion(std::istream& in) {
  return Fuzz::Entregados() - static_cast<std::size_t>(in.rdbuf()->in_avail());
}

bool MismosBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Comprobar(bool condicion) {
  if (!condicion) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  const std::string texto(reinterpret_cast<const char*>(datos), tamano);
  Fuzz::Preparar(texto, Fuzz::Huella(texto), false);
  const Consola::Flujos flujos;
  std::istream& in = std::cin;
  in.clear();
  for (;;) {
    std::size_t inicio = Posicion(in);
    while (inicio < tamano && EsBlanco(texto[inicio])) ++inicio;
    float valor = kCentinela;
    const bool leido = LeerNumero(in, valor);
    const std::size_t fin = Posicion(in);
    Comprobar(fin >= inicio || (!leido && inicio == tamano));

    // El texto recogido, convertido de una vez: a double y después a float.
    // from_chars admite el '-' pero no el '+'.
    const std::string recogido =
        fin > inicio ? texto.substr(inicio, fin - inicio) : std::string();
    const char* p = recogido.data();
    const char* const final = p + recogido.size();
    if (p != final && *p == '+') ++p;
    const bool otroSigno = p != recogido.data() && p != final && *p == '-';
    double d = 0;
    const auto r = std::from_chars(p, final, d);
    const bool convertible = p != final && !otroSigno &&
                             r.ec == std::errc() && r.ptr == final;

    if (leido) {
      Comprobar(convertible);
      Comprobar(MismosBits(valor, static_cast<float>(d)));
      continue;
    }
    Comprobar(!convertible);
    Comprobar(MismosBits(valor, kCentinela));
    // Fallido, el flujo sigue fallido: nada más se lee ni se consume.
    float otro = kCentinela;
    Comprobar(!LeerNumero(in, otro));
    Comprobar(MismosBits(otro, kCentinela));
    Comprobar(Posicion(in) == fin);
    return 0;
  }
}
