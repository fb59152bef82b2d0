// Los componentes del producto complejo con 64 bits de mantisa, y la regla
// de NaN de x86, con aritmética de enteros: los mismos bits en todas las
// máquinas, sea cual sea su long double, su FLT_EVAL_METHOD o su NaN.
#ifndef CMATRIZ_EXTENDIDO_H
#define CMATRIZ_EXTENDIDO_H

#include <cstdint>
#include <cstring>

// Los bits de un float por memcpy del entero entero: lo mismo en máquinas
// de cualquier orden de bytes, y sin pasar por registros de coma flotante.
inline std::uint32_t BitsDeFloat(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline float FloatDeBits(std::uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// a·b − c·d y a·b + c·d evaluados enteros en precisión extendida (64 bits
// de mantisa, al más cercano, empates al par): los productos son exactos, la
// diferencia o la suma se redondea una vez a 64 bits y después a float, sin
// desbordar antes. Infinitos, NaN y ceros con signo salen como de esa
// aritmética, con los NaN de x86 (UnificarNan) en cada operación, en el orden
// a·b, c·d y la diferencia o la suma.
float DiferenciaDeProductos(float a, float b, float c, float d);
float SumaDeProductos(float a, float b, float c, float d);

// El NaN que da x86 en una operación entre x e y: x silenciado si es NaN,
// si no y silenciado si es NaN, si no el NaN por defecto, negativo
// (0xFFC00000).
float NanDeX86(float x, float y);

// `resultado` de una operación entre x e y, o NanDeX86 si es NaN. En línea:
// va en cada suma y cada resta.
inline float UnificarNan(float resultado, float x, float y) {
  return (BitsDeFloat(resultado) & 0x7fffffffu) > 0x7f800000u ? NanDeX86(x, y)
                                                              : resultado;
}

#endif
