// Los componentes del producto complejo (a, b)·(c, d) con cuatro float
// cualesquiera, frente a la referencia exacta de enteros de las pruebas y,
// donde lo hay, frente al long double de la x87: los mismos bits; si es NaN,
// NaN.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Extendido.h"
#include "ProductoExacto.h"

namespace {

void Comprobar(float obtenido, float referencia) {
  if (std::isnan(referencia) ? !std::isnan(obtenido)
                             : BitsDeFloat(obtenido) != BitsDeFloat(referencia))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  if (tamano != 4 * sizeof(float)) return 0;
  float f[4];
  std::memcpy(f, datos, sizeof f);
  const float real = DiferenciaDeProductos(f[0], f[2], f[1], f[3]);
  const float imag = SumaDeProductos(f[0], f[3], f[1], f[2]);
#if LDBL_MANT_DIG == 64
  // La x87, con su precisión por omisión en Linux: 64 bits.
  const long double a = f[0], b = f[1], c = f[2], d = f[3];
  Comprobar(real, static_cast<float>(a * c - b * d));
  Comprobar(imag, static_cast<float>(a * d + b * c));
#endif
  Comprobar(real, exacto::DiferenciaDeProductos(f[0], f[2], f[1], f[3]));
  Comprobar(imag, exacto::SumaDeProductos(f[0], f[3], f[1], f[2]));
  return 0;
}
