#include "Extendido.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kSigno = 0x80000000u;
constexpr std::uint32_t kInfinito = 0x7f800000u;
constexpr std::uint32_t kSilencio = 0x00400000u;
constexpr std::uint32_t kNanPorDefecto = 0xffc00000u;
constexpr std::uint64_t kBitAlto = std::uint64_t{1} << 63;

bool EsNan(std::uint32_t b) { return (b & ~kSigno) > kInfinito; }
bool EsNoFinito(std::uint32_t b) { return (b & kInfinito) == kInfinito; }
bool EsCero(std::uint32_t b) { return (b & ~kSigno) == 0; }

std::uint32_t BitsDelNanDeX86(std::uint32_t x, std::uint32_t y) {
  if (EsNan(x)) return x | kSilencio;
  if (EsNan(y)) return y | kSilencio;
  return kNanPorDefecto;
}

// x != 0. La instrucción de la máquina donde el compilador la ofrece (es
// el paso más lento del producto); si no, la búsqueda binaria.
int CerosALaIzquierda(std::uint64_t x) {
#if defined(__GNUC__) && !defined(CMATRIZ_SIN_CLZ)
  static_assert(sizeof(unsigned long long) == sizeof x, "clzll de 64 bits");
  return __builtin_clzll(x);
#else
  int n = 0;
  for (int paso = 32; paso > 0; paso /= 2) {
    const int vacio = static_cast<int>((x >> (64 - paso)) == 0) * paso;
    n += vacio;
    x <<= vacio;
  }
  return n;
#endif
}

// Al más cercano con empates al par: m es lo que se conserva, `resto` lo
// descartado y `mitad` media unidad de m en las mismas unidades que `resto`.
// Sin saltos: con datos cualesquiera no se predicen.
std::uint64_t SubeAlRedondear(std::uint64_t m, std::uint64_t resto,
                              std::uint64_t mitad) {
  return static_cast<std::uint64_t>(resto > mitad) |
         (static_cast<std::uint64_t>(resto == mitad) & m);
}

// ±mantisa·2^exponente, exacto: el producto entero de las mantisas de dos
// float finitos, de hasta 48 bits. La mantisa primero: en 16 bytes, se pasa
// en registros.
struct Producto {
  std::uint64_t mantisa;
  int exponente;
  bool negativo;
};

// ±mantisa·2^exponente con la mantisa normalizada: 0 o con el bit 63 puesto.
struct Extendido {
  std::uint64_t mantisa;
  int exponente;
  bool negativo;
};

// Mantisa entera y exponente de un float finito: valor = m·2^e.
void Descomponer(std::uint32_t b, std::uint32_t& m, int& e) {
  const std::uint32_t campo = (b >> 23) & 0xff;
  m = (b & 0x7fffffu) | (campo != 0 ? 0x800000u : 0);
  e = (campo != 0 ? static_cast<int>(campo) : 1) - 150;
}

// Exacto: 24 × 24 bits caben en 48.
inline Producto Multiplicar(std::uint32_t x, std::uint32_t y) {
  std::uint32_t mx, my;
  int ex, ey;
  Descomponer(x, mx, ex);
  Descomponer(y, my, ey);
  return Producto{std::uint64_t{mx} * my, ex + ey, ((x ^ y) & kSigno) != 0};
}

Extendido Normalizar(bool negativo, std::uint64_t mantisa, int exponente) {
  if (mantisa == 0) return Extendido{0, 0, negativo};
  const int ceros = CerosALaIzquierda(mantisa);
  return Extendido{mantisa << ceros, exponente - ceros, negativo};
}

// p + q, exactos y finitos, con exponentes alejados o con algún cero,
// redondeado una vez a 64 bits de mantisa.
Extendido SumarLejanos(Extendido p, Extendido q) {
  if (q.mantisa == 0) {
    // Cero más cero es -0 solo si los dos son -0.
    if (p.mantisa == 0) p.negativo = p.negativo && q.negativo;
    return p;
  }
  if (p.mantisa == 0) return q;
  if (q.exponente > p.exponente ||
      (q.exponente == p.exponente && q.mantisa > p.mantisa)) {
    const Extendido t = p;
    p = q;
    q = t;
  }
  // |p| ≥ |q|. Si q queda 66 bits o más por debajo, no llega a un cuarto de
  // la unidad de p a 64 bits (media unidad si p es potencia de dos, por
  // debajo): la suma se redondea a p.
  const int d = p.exponente - q.exponente;
  if (d >= 66) return p;
  // Si no, exacta en 128 bits (alto, bajo), en unidades de
  // 2^(p.exponente - 63): p con su bit alto en el 126 y q desplazado d bits
  // a la derecha. Cada mantisa tiene 48 bits significativos a lo sumo, y
  // por debajo ceros: nada se pierde.
  const std::uint64_t x_alto = p.mantisa >> 1, x_bajo = p.mantisa << 63;
  std::uint64_t y_alto = 0, y_bajo;
  if (d <= 63) {
    y_alto = d == 63 ? 0 : q.mantisa >> (d + 1);
    y_bajo = q.mantisa << (63 - d);
  } else {
    y_bajo = q.mantisa >> (d - 63);
  }
  std::uint64_t alto, bajo;
  if (p.negativo == q.negativo) {
    bajo = x_bajo + y_bajo;
    alto = x_alto + y_alto + (bajo < x_bajo ? 1 : 0);
  } else {
    bajo = x_bajo - y_bajo;
    alto = x_alto - y_alto - (x_bajo < y_bajo ? 1 : 0);
  }
  Extendido s{0, p.exponente - 63, p.negativo};
  if (alto == 0) {
    // Cabe en 64 bits: exacto. Una resta que se anula da +0.
    return Normalizar(bajo != 0 && s.negativo, bajo, s.exponente);
  }
  const int corrimiento = 64 - CerosALaIzquierda(alto);  // de 1 a 64
  std::uint64_t resto, mitad;
  if (corrimiento == 64) {
    s.mantisa = alto;
    resto = bajo;
    mitad = kBitAlto;
  } else {
    s.mantisa = (alto << (64 - corrimiento)) | (bajo >> corrimiento);
    resto = bajo & ((std::uint64_t{1} << corrimiento) - 1);
    mitad = std::uint64_t{1} << (corrimiento - 1);
  }
  s.exponente += corrimiento;
  if (SubeAlRedondear(s.mantisa, resto, mitad) && ++s.mantisa == 0) {
    s.mantisa = kBitAlto;
    ++s.exponente;
  }
  return s;
}

// p + q redondeado una vez a 64 bits de mantisa. Los productos de float
// van de 2^-298 a 2^256, muy dentro del rango del formato extendido: ni
// desbordamiento ni subnormales.
Extendido Sumar(Producto p, Producto q) {
  const int k = p.exponente - q.exponente;
  if (k >= -14 && k <= 14) {
    // Alineadas, las mantisas no pasan de 2^62 y la suma, de 2^63: cabe
    // entera en 64 bits y es exacta, el redondeo a 64 bits no la cambia.
    // En complemento a dos, con máscaras de signo en vez de saltos.
    const std::uint64_t signo_p = 0 - static_cast<std::uint64_t>(p.negativo);
    const std::uint64_t signo_q = 0 - static_cast<std::uint64_t>(q.negativo);
    const std::uint64_t x = p.mantisa << (k > 0 ? k : 0);
    const std::uint64_t y = q.mantisa << (k < 0 ? -k : 0);
    const std::uint64_t suma =
        ((x ^ signo_p) - signo_p) + ((y ^ signo_q) - signo_q);
    const std::uint64_t signo = 0 - (suma >> 63);
    // Una suma nula es -0 solo si los dos sumandos son -0.
    const bool negativo =
        (signo != 0) | ((suma == 0) & p.negativo & q.negativo);
    return Normalizar(negativo, (suma ^ signo) - signo,
                      k > 0 ? q.exponente : p.exponente);
  }
  return SumarLejanos(Normalizar(p.negativo, p.mantisa, p.exponente),
                      Normalizar(q.negativo, q.mantisa, q.exponente));
}

// Al float más cercano, empates al par, con subnormales; desde
// 2^128 - 2^103 (el punto medio sobre el mayor finito) es infinito.
std::uint32_t RedondearAFloat(Extendido x) {
  const std::uint32_t signo = x.negativo ? kSigno : 0;
  if (x.mantisa == 0) return signo;
  // Con la mantisa normalizada, su bit alto vale 2^(exponente + 63); la
  // unidad del float es 2^(bit alto - 23), y nunca menos de 2^-149.
  int unidad = x.exponente + 63 - 23;
  if (unidad < -149) unidad = -149;
  const int corrimiento = unidad - x.exponente;  // de 40 en adelante
  std::uint64_t m = 0;
  if (corrimiento < 64) {
    m = x.mantisa >> corrimiento;
    const std::uint64_t resto =
        x.mantisa & ((std::uint64_t{1} << corrimiento) - 1);
    if (SubeAlRedondear(m, resto, std::uint64_t{1} << (corrimiento - 1))) ++m;
  } else if (corrimiento == 64) {
    // Menos de una unidad: sube a la unidad solo por encima de la mitad
    // (m = 0 es par).
    if (x.mantisa > kBitAlto) m = 1;
  }
  if (m == (std::uint64_t{1} << 24)) {
    m >>= 1;
    ++unidad;
  }
  if (m < (std::uint64_t{1} << 23))
    return signo | static_cast<std::uint32_t>(m);
  if (unidad > 104) return signo | kInfinito;
  return signo | (static_cast<std::uint32_t>(unidad + 150) << 23) |
         (static_cast<std::uint32_t>(m) & 0x7fffffu);
}

// Un producto con un factor infinito o NaN: sus bits si es infinito o NaN,
// kFinito si los dos factores son finitos.
constexpr std::uint32_t kFinito = 0;

std::uint32_t ProductoNoFinito(std::uint32_t x, std::uint32_t y) {
  if (EsNan(x) || EsNan(y)) return BitsDelNanDeX86(x, y);
  if (!EsNoFinito(x) && !EsNoFinito(y)) return kFinito;
  // 0·∞ no es válido.
  if (EsCero(x) || EsCero(y)) return kNanPorDefecto;
  return ((x ^ y) & kSigno) | kInfinito;
}

std::uint32_t ComponenteNoFinito(std::uint32_t a, std::uint32_t b,
                                 std::uint32_t c, std::uint32_t d, bool resta) {
  const std::uint32_t p = ProductoNoFinito(a, b);
  std::uint32_t q = ProductoNoFinito(c, d);
  if (EsNan(p) || EsNan(q)) return BitsDelNanDeX86(p, q);
  if (resta && q != kFinito) q ^= kSigno;
  if (p == kFinito) return q;
  if (q == kFinito) return p;
  // ∞ - ∞ no es válido.
  return p == q ? p : kNanPorDefecto;
}

float Componente(float a, float b, float c, float d, bool resta) {
  const std::uint32_t x = BitsDeFloat(a), y = BitsDeFloat(b),
                      z = BitsDeFloat(c), w = BitsDeFloat(d);
  if (EsNoFinito(x) || EsNoFinito(y) || EsNoFinito(z) || EsNoFinito(w))
    return FloatDeBits(ComponenteNoFinito(x, y, z, w, resta));
  const Producto p = Multiplicar(x, y);
  Producto q = Multiplicar(z, w);
  if (resta) q.negativo = !q.negativo;
  return FloatDeBits(RedondearAFloat(Sumar(p, q)));
}

}  // namespace

float DiferenciaDeProductos(float a, float b, float c, float d) {
  return Componente(a, b, c, d, true);
}

float SumaDeProductos(float a, float b, float c, float d) {
  return Componente(a, b, c, d, false);
}

float NanDeX86(float x, float y) {
  return FloatDeBits(BitsDelNanDeX86(BitsDeFloat(x), BitsDeFloat(y)));
}
