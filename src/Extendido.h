// Los componentes del producto complejo como en precisión extendida (64 bits
// de mantisa), con aritmética de double: los mismos bits en todas las
// máquinas, sea cual sea su long double.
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

// a·b − c·d y a·b + c·d como los da la precisión extendida: los productos
// exactos, la diferencia o la suma redondeada una vez a 64 bits de mantisa
// (al más cercano, empates al par, sin desbordar) y después a float.
// Ceros con signo, infinitos y NaN como en IEEE.
float DiferenciaDeProductos(float a, float b, float c, float d);
float SumaDeProductos(float a, float b, float c, float d);

#endif
