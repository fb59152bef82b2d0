#include "Decimal.h"

#include <fast_float/fast_float.h>

#include <cstdint>

namespace {

// Más allá de este exponente (el de las 19 primeras cifras significativas)
// todo número no nulo se sale del rango de double; recortado aquí, los
// cálculos de la conversión caben en int32_t.
constexpr std::int64_t kExponenteTope = 100000;

bool EsCifra(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ConvertirDecimal(const char* inicio, const char* fin, double& valor) {
  using Formato = fast_float::binary_format<double>;
  const char* p = inicio;
  if (p != fin && *p == '+') {
    ++p;
    if (p != fin && *p == '-') return false;
  }
  if (p == fin) return false;

  // Solo la mantisa: el analizador de fast_float deja de leer cifras del
  // exponente pasado 2^28, y con cientos de millones de ceros tras el punto
  // eso cambia el resultado ("0.000...1e3000000000" daría 0.1). El exponente
  // se lee aquí, sin ese límite.
  fast_float::parsed_number_string numero = fast_float::parse_number_string(
      p, fin, fast_float::parse_options{fast_float::chars_format::fixed});
  if (!numero.valid) return false;
  p = numero.lastmatch;
  if (p != fin) {
    if (*p != 'e' && *p != 'E') return false;
    ++p;
    const bool negativo = (p != fin && *p == '-');
    if (p != fin && (*p == '+' || *p == '-')) ++p;
    if (p == fin) return false;
    std::int64_t exponente = 0;
    for (; p != fin; ++p) {
      if (!EsCifra(*p)) return false;
      if (exponente < kTopeDelExponenteEscrito)
        exponente = exponente * 10 + (*p - '0');
    }
    numero.exponent += negativo ? -exponente : exponente;
  }
  if (numero.exponent > kExponenteTope) numero.exponent = kExponenteTope;
  if (numero.exponent < -kExponenteTope) numero.exponent = -kExponenteTope;

  // El camino de fast_float::from_chars sin su atajo de Clinger, que
  // multiplica doubles y en la x87 redondearía dos veces: Eisel-Lemire y,
  // si no basta, la comparación exacta con enteros grandes.
  fast_float::adjusted_mantissa am =
      fast_float::compute_float<Formato>(numero.exponent, numero.mantissa);
  if (numero.too_many_digits && am.power2 >= 0) {
    // Con las cifras recortadas a 19, el resultado vale si no cambia al
    // sumarles una unidad.
    if (am != fast_float::compute_float<Formato>(numero.exponent,
                                                 numero.mantissa + 1))
      am = fast_float::compute_error<Formato>(numero.exponent, numero.mantissa);
  }
  if (am.power2 < 0) am = fast_float::digit_comp<double>(numero, am);

  if (am.power2 == Formato::infinite_power()) return false;
  // Con más de 19 cifras significativas, `mantissa` tiene 19 y no es cero.
  const bool cero = (am.power2 == 0 && am.mantissa == 0);
  if (cero && numero.mantissa != 0) return false;
  fast_float::to_float(numero.negative, am, valor);
  return true;
}
