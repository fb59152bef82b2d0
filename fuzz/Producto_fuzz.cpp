// Los componentes del producto complejo (a, b)·(c, d) con cuatro float
// cualesquiera, frente al long double de la x87: los mismos bits; si es
// NaN, NaN también, y del mismo signo si ningún factor es NaN.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Extendido.h"

static_assert(LDBL_MANT_DIG == 64, "hace falta el long double de la x87");

namespace {

void Comprobar(float obtenido, long double exacto, bool hay_nan) {
  const float referencia = static_cast<float>(exacto);
  if (!std::isnan(referencia)) {
    if (BitsDeFloat(obtenido) != BitsDeFloat(referencia)) std::abort();
  } else if (!std::isnan(obtenido) ||
             (!hay_nan && std::signbit(obtenido) != std::signbit(referencia))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  if (tamano != 4 * sizeof(float)) return 0;
  float f[4];
  std::memcpy(f, datos, sizeof f);
  const long double a = f[0], b = f[1], c = f[2], d = f[3];
  const bool hay_nan =
      std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
  Comprobar(DiferenciaDeProductos(f[0], f[2], f[1], f[3]), a * c - b * d,
            hay_nan);
  Comprobar(SumaDeProductos(f[0], f[3], f[1], f[2]), a * d + b * c, hay_nan);
  return 0;
}
