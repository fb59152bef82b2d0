// Los componentes del producto complejo como en precisión extendida (64 bits
// de mantisa), con aritmética de double: los mismos bits en todas las
// máquinas, sea cual sea su long double.
#ifndef CMATRIZ_EXTENDIDO_H
#define CMATRIZ_EXTENDIDO_H

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

// Todo lo de aquí cuenta con los formatos de IEEE 754: los 24 bits de
// mantisa del float y los 53 del double (un producto de dos float es exacto
// en double), sus subnormales y la posición de sus bits.
static_assert(std::numeric_limits<float>::is_iec559 &&
                  std::numeric_limits<double>::is_iec559,
              "El producto complejo necesita float y double de IEEE 754");

// Los bits de un float o un double por memcpy del entero entero: lo mismo
// en máquinas de cualquier orden de bytes, y sin pasar por registros de coma
// flotante.
inline std::uint32_t BitsDeFloat(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline std::uint64_t BitsDeDouble(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Cada suma y cada producto de double deben redondearse a double donde el
// código los escribe; con la x87 (FLT_EVAL_METHOD 2) se quedarían en 80 bits.
// Por lo mismo, quien incluya esta cabecera se compila sin contracciones a
// FMA (-ffp-contract=off, en cmatriz_opciones).
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "El producto complejo necesita float y double evaluados en su propio formato (FLT_EVAL_METHOD 0): en x86 de 32 bits, -msse2 -mfpmath=sse"
#endif

// float(p + q) cuando s = p + q redondeado a double puede ser un punto medio
// entre dos float (Extendido.cpp).
float SumaCorregida(double p, double q, double s);

// p + q, exactos, como en precisión extendida. Lo corriente se resuelve con
// una suma y una conversión, en línea: un punto medio entre dos float tiene
// a cero los 28 bits bajos de la mantisa de s. Ceros, infinitos y NaN pasan
// por SumaCorregida o por la conversión, como IEEE los da.
inline float SumaDeDosProductos(double p, double q) {
  const double s = p + q;
  if ((BitsDeDouble(s) & ((std::uint64_t{1} << 28) - 1)) == 0)
    return SumaCorregida(p, q, s);
  return static_cast<float>(s);
}

// a·b − c·d y a·b + c·d como los da la precisión extendida: los productos
// exactos, la diferencia o la suma redondeada una vez a 64 bits de mantisa
// (al más cercano, empates al par, sin desbordar) y después a float.
// Ceros con signo, infinitos y NaN como en IEEE. Un producto de dos float es
// exacto en double: 24 × 24 bits caben en 53, y su exponente (de 2^-298 a
// 2^256) en el de double.
inline float DiferenciaDeProductos(float a, float b, float c, float d) {
  return SumaDeDosProductos(static_cast<double>(a) * static_cast<double>(b),
                            -(static_cast<double>(c) * static_cast<double>(d)));
}

inline float SumaDeProductos(float a, float b, float c, float d) {
  return SumaDeDosProductos(static_cast<double>(a) * static_cast<double>(b),
                            static_cast<double>(c) * static_cast<double>(d));
}

#endif
