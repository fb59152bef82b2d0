// Ayuda de las pruebas: a·b + c·d como lo da la precisión extendida,
// calculado con enteros grandes de 32 bits por cifra, sin coma flotante.
// Es la referencia del producto en las máquinas sin la x87 (y una segunda
// en las que la tienen): otro camino, lento y evidente, hacia los mismos
// bits.
#ifndef CMATRIZ_PRUEBAS_PRODUCTOEXACTO_H
#define CMATRIZ_PRUEBAS_PRODUCTOEXACTO_H

#include <cstdint>
#include <cstring>

#include "Extendido.h"

// El float de unos bits, como BitsDeFloat al revés: solo lo usan las pruebas
// y los fuzzers, que escriben sus casos por sus bits.
inline float FloatDeBits(std::uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

namespace exacto {

constexpr std::uint32_t kSigno = 0x80000000u;
constexpr std::uint32_t kInfinito = 0x7f800000u;
constexpr std::uint32_t kNan = 0x7fc00000u;

// Todo producto de dos float es múltiplo de 2^-298 y menor que 2^256: en
// unidades de 2^-298, la suma de dos cabe en 555 bits, 18 cifras de 32.
constexpr int kCifras = 18;
constexpr int kExponenteMinimo = -298;

struct Entero {
  std::uint32_t cifra[kCifras] = {};  // la de menos peso primero
};

// m·2^desplazamiento, m de 48 bits a lo sumo.
inline Entero Desplazado(std::uint64_t m, int desplazamiento) {
  Entero n;
  int i = desplazamiento / 32;
  const int bit = desplazamiento % 32;
  // Tres cifras bastan para 48 + 31 bits.
  const std::uint64_t bajo = m << bit;                  // 64 bits bajos
  const std::uint64_t alto = bit == 0 ? 0 : m >> (64 - bit);
  const std::uint32_t partes[3] = {static_cast<std::uint32_t>(bajo),
                                   static_cast<std::uint32_t>(bajo >> 32),
                                   static_cast<std::uint32_t>(alto)};
  for (int k = 0; k < 3 && i < kCifras; ++k, ++i) n.cifra[i] = partes[k];
  return n;
}

inline int Comparar(const Entero& x, const Entero& y) {
  for (int i = kCifras - 1; i >= 0; --i)
    if (x.cifra[i] != y.cifra[i]) return x.cifra[i] < y.cifra[i] ? -1 : 1;
  return 0;
}

inline Entero Sumar(const Entero& x, const Entero& y) {
  Entero r;
  std::uint64_t llevo = 0;
  for (int i = 0; i < kCifras; ++i) {
    llevo += std::uint64_t{x.cifra[i]} + y.cifra[i];
    r.cifra[i] = static_cast<std::uint32_t>(llevo);
    llevo >>= 32;
  }
  return r;
}

// x - y con x ≥ y.
inline Entero Restar(const Entero& x, const Entero& y) {
  Entero r;
  std::uint64_t debo = 0;
  for (int i = 0; i < kCifras; ++i) {
    const std::uint64_t resta = std::uint64_t{x.cifra[i]} - y.cifra[i] - debo;
    r.cifra[i] = static_cast<std::uint32_t>(resta);
    debo = (resta >> 32) & 1;
  }
  return r;
}

// El número de bits de x: 0 si es cero.
inline int Longitud(const Entero& x) {
  for (int i = kCifras - 1; i >= 0; --i)
    if (x.cifra[i] != 0) {
      int n = 32;
      while ((x.cifra[i] >> (n - 1)) == 0) --n;
      return 32 * i + n;
    }
  return 0;
}

inline bool Bit(const Entero& x, int i) {
  return ((x.cifra[i / 32] >> (i % 32)) & 1) != 0;
}

// ¿Algún bit por debajo del i?
inline bool AlgunoDebajo(const Entero& x, int i) {
  for (int k = 0; k < i / 32; ++k)
    if (x.cifra[k] != 0) return true;
  return (i % 32) != 0 && (x.cifra[i / 32] & ((1u << (i % 32)) - 1)) != 0;
}

// Los 64 bits desde el bit `desde`.
inline std::uint64_t Tramo(const Entero& x, int desde) {
  const int i = desde / 32, bit = desde % 32;
  auto cifra = [&x](int k) -> std::uint64_t {
    return k < kCifras ? x.cifra[k] : 0;
  };
  const std::uint64_t bajo = cifra(i) | (cifra(i + 1) << 32);
  if (bit == 0) return bajo;
  return (bajo >> bit) | (cifra(i + 2) << (64 - bit));
}

// Mantisa entera y exponente de un float finito: valor = m·2^e.
inline void Descomponer(std::uint32_t b, std::uint64_t& m, int& e) {
  const std::uint32_t campo = (b >> 23) & 0xff;
  m = (b & 0x7fffffu) | (campo != 0 ? 0x800000u : 0);
  e = (campo != 0 ? static_cast<int>(campo) : 1) - 150;
}

// ±t·2^f, t de 64 bits a lo sumo y no nulo, al float más cercano con
// empates al par, subnormales e infinito desde 2^128 - 2^103.
inline std::uint32_t AFloat(bool negativo, std::uint64_t t, int f) {
  const std::uint32_t signo = negativo ? kSigno : 0;
  int largo = 0;
  while (largo < 64 && (t >> largo) != 0) ++largo;
  int unidad = f + largo - 1 - 23;
  if (unidad < -149) unidad = -149;
  const int corrimiento = unidad - f;
  std::uint64_t q;
  if (corrimiento <= 0) {
    q = t << -corrimiento;
  } else if (corrimiento > 64) {
    q = 0;  // menos de media unidad
  } else if (corrimiento == 64) {
    q = t > (std::uint64_t{1} << 63) ? 1 : 0;
  } else {
    q = t >> corrimiento;
    const std::uint64_t resto = t & ((std::uint64_t{1} << corrimiento) - 1);
    const std::uint64_t mitad = std::uint64_t{1} << (corrimiento - 1);
    if (resto > mitad || (resto == mitad && (q & 1) != 0)) ++q;
  }
  if (q == (std::uint64_t{1} << 24)) {
    q >>= 1;
    ++unidad;
  }
  if (q < (std::uint64_t{1} << 23)) return signo | static_cast<std::uint32_t>(q);
  if (unidad + 150 >= 255) return signo | kInfinito;
  return signo | (static_cast<std::uint32_t>(unidad + 150) << 23) |
         (static_cast<std::uint32_t>(q) & 0x7fffffu);
}

// El producto de dos float como IEEE: kNan, ±infinito, o finito (false).
inline bool ProductoNoFinito(std::uint32_t x, std::uint32_t y,
                             std::uint32_t& r) {
  const bool nan_x = (x & ~kSigno) > kInfinito, nan_y = (y & ~kSigno) > kInfinito;
  const bool inf_x = (x & ~kSigno) == kInfinito, inf_y = (y & ~kSigno) == kInfinito;
  const bool cero_x = (x & ~kSigno) == 0, cero_y = (y & ~kSigno) == 0;
  if (nan_x || nan_y || (inf_x && cero_y) || (inf_y && cero_x)) {
    r = kNan;
    return true;
  }
  r = ((x ^ y) & kSigno) | kInfinito;
  return inf_x || inf_y;
}

// a·b + c·d: los productos exactos, la suma exacta redondeada una vez a 64
// bits de mantisa (empates al par, sin límite de exponente) y después a
// float. Un NaN sale como kNan.
inline float SumaDeProductos(float a, float b, float c, float d) {
  const std::uint32_t x = BitsDeFloat(a), y = BitsDeFloat(b),
                      z = BitsDeFloat(c), w = BitsDeFloat(d);
  std::uint32_t p, q;
  const bool p_no_finito = ProductoNoFinito(x, y, p);
  const bool q_no_finito = ProductoNoFinito(z, w, q);
  if (p_no_finito || q_no_finito) {
    if (p == kNan || q == kNan) return FloatDeBits(kNan);
    if (p_no_finito && q_no_finito) return FloatDeBits(p == q ? p : kNan);
    return FloatDeBits(p_no_finito ? p : q);
  }
  const bool negativo_p = ((x ^ y) & kSigno) != 0;
  const bool negativo_q = ((z ^ w) & kSigno) != 0;
  std::uint64_t mx, my, mz, mw;
  int ex, ey, ez, ew;
  Descomponer(x, mx, ex);
  Descomponer(y, my, ey);
  Descomponer(z, mz, ez);
  Descomponer(w, mw, ew);
  const std::uint64_t mp = mx * my, mq = mz * mw;
  if (mp == 0 && mq == 0)  // -0 solo si los dos son -0
    return FloatDeBits(negativo_p && negativo_q ? kSigno : 0);
  const Entero ep = Desplazado(mp, ex + ey - kExponenteMinimo);
  const Entero eq = Desplazado(mq, ez + ew - kExponenteMinimo);
  Entero n;
  bool negativo;
  if (negativo_p == negativo_q) {
    n = Sumar(ep, eq);
    negativo = negativo_p;
  } else {
    const int orden = Comparar(ep, eq);
    if (orden == 0) return FloatDeBits(0);  // x - x = +0
    n = orden > 0 ? Restar(ep, eq) : Restar(eq, ep);
    negativo = orden > 0 ? negativo_p : negativo_q;
  }
  // A 64 bits de mantisa.
  const int largo = Longitud(n);
  if (largo <= 64)
    return FloatDeBits(AFloat(negativo, Tramo(n, 0), kExponenteMinimo));
  const int corte = largo - 64;
  std::uint64_t t = Tramo(n, corte);
  const bool mitad = Bit(n, corte - 1), mas = AlgunoDebajo(n, corte - 1);
  int f = kExponenteMinimo + corte;
  if (mitad && (mas || (t & 1) != 0)) {
    if (++t == 0) {
      t = std::uint64_t{1} << 63;
      ++f;
    }
  }
  return FloatDeBits(AFloat(negativo, t, f));
}

inline float DiferenciaDeProductos(float a, float b, float c, float d) {
  return SumaDeProductos(a, b, FloatDeBits(BitsDeFloat(c) ^ kSigno), d);
}

}  // namespace exacto

#endif
