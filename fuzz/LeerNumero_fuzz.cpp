// El lector de números con bytes cualquiera, frente a la conversión de la
// biblioteca estándar del texto entero que recogió, de una vez: el lector
// convierte solo sus primeras cifras y la pegajosa, y esto lo comprueba. Se
// comparan los double, antes de redondearlos a float: en float todos los
// subnormales de double son cero y no se vería un redondeo equivocado. Los
// bytes llegan por la consola de verdad (Consola::Flujos) sobre el sistema
// de las pruebas, a trozos y con EINTR y EAGAIN de por medio.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Consola.h"
#include "Numero.h"
#include "Precision.h"
#include "SistemaDePrueba.h"

namespace {

constexpr float kCentinela = -12345.5f;
constexpr double kCentinelaDoble = -12345.25;

bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// Lo consumido: lo entregado menos lo que aún espera en el búfer.
std::size_t Posicion(const SistemaDePrueba& sistema, const Consola::Flujos& in) {
  return sistema.Entregados() - in.EnEspera();
}

template <class T>
bool MismosBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void Comprobar(bool condicion) {
  if (!condicion) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  const std::string texto(reinterpret_cast<const char*>(datos), tamano);
  SistemaDePrueba sistema(texto);
  sistema.AlAzar(Huella(texto) | 1);
  Consola::Flujos in(sistema);
  for (;;) {
    std::size_t inicio = Posicion(sistema, in);
    while (inicio < tamano && EsBlanco(texto[inicio])) ++inicio;
    double valor = kCentinelaDoble;
    const bool leido = LeerDouble(in, valor);
    const std::size_t fin = Posicion(sistema, in);
    Comprobar(fin >= inicio || (!leido && inicio == tamano));

    // El texto recogido, convertido de una vez. from_chars admite el '-'
    // pero no el '+'.
    const std::string recogido =
        fin > inicio ? texto.substr(inicio, fin - inicio) : std::string();
    const char* p = recogido.data();
    const char* const final = p + recogido.size();
    if (p != final && *p == '+') ++p;
    const bool otroSigno = p != recogido.data() && p != final && *p == '-';
    double d = 0;
    std::from_chars_result r;
    {
      const PrecisionDoble precision;
      r = std::from_chars(p, final, d);
    }
    const bool convertible = p != final && !otroSigno &&
                             r.ec == std::errc() && r.ptr == final;

    if (leido) {
      Comprobar(convertible);
      Comprobar(MismosBits(valor, d));
      continue;
    }
    Comprobar(!convertible);
    Comprobar(MismosBits(valor, kCentinelaDoble));
    // Fallido, el flujo sigue fallido: nada más se lee ni se consume.
    float otro = kCentinela;
    Comprobar(!LeerNumero(in, otro));
    Comprobar(MismosBits(otro, kCentinela));
    Comprobar(Posicion(sistema, in) == fin);
    return 0;
  }
}
