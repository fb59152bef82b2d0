// Los componentes del producto complejo (a, b)·(c, d) con cuaternas de float
// cualesquiera, frente a la referencia exacta de enteros de las pruebas y,
// donde lo hay, frente al long double de la x87: los mismos bits; si es NaN,
// NaN.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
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

// Cada float, de cuatro bytes en el orden de menor peso primero: una
// semilla es la misma cuaterna en máquinas de cualquier orden de bytes.
float FloatDe(const std::uint8_t* bytes) {
  return FloatDeBits(static_cast<std::uint32_t>(bytes[0]) |
                     static_cast<std::uint32_t>(bytes[1]) << 8 |
                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

void ComprobarCuaterna(const float f[4]) {
  const float real = DiferenciaDeProductos(f[0], f[2], f[1], f[3]);
  const float imag = SumaDeProductos(f[0], f[3], f[1], f[2]);
#if LDBL_MANT_DIG == 64
  // La x87, con su precisión por omisión en Linux: 64 bits.
  const long double a = static_cast<long double>(f[0]), b = static_cast<long double>(f[1]),
                    c = static_cast<long double>(f[2]), d = static_cast<long double>(f[3]);
  Comprobar(real, static_cast<float>(a * c - b * d));
  Comprobar(imag, static_cast<float>(a * d + b * c));
#endif
  Comprobar(real, exacto::DiferenciaDeProductos(f[0], f[2], f[1], f[3]));
  Comprobar(imag, exacto::SumaDeProductos(f[0], f[3], f[1], f[2]));
}

}  // namespace

// Toda entrada sirve: cada 16 bytes son una cuaterna (a, b, c, d) y la
// última, si le faltan, se completa con ceros.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  constexpr std::size_t kCuaterna = 16;
  for (std::size_t desde = 0; desde < tamano; desde += kCuaterna) {
    std::uint8_t bytes[kCuaterna] = {};
    const std::size_t cuantos = std::min(kCuaterna, tamano - desde);
    std::memcpy(bytes, datos + desde, cuantos);
    float f[4];
    for (int k = 0; k < 4; ++k) f[k] = FloatDe(bytes + 4 * k);
    ComprobarCuaterna(f);
  }
  return 0;
}
