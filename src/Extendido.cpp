#include "Extendido.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t kSigno = 0x80000000u;
constexpr std::uint32_t kInfinito = 0x7f800000u;
constexpr std::uint32_t kSilencio = 0x00400000u;
constexpr std::uint32_t kNanPorDefecto = 0xffc00000u;
constexpr std::uint64_t kBitAlto = std::uint64_t{1} << 63;

// Los bits de un float por memcpy del entero entero: lo mismo en máquinas
// de cualquier orden de bytes, y sin pasar por registros de coma flotante.
std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

float DeBits(std::uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

bool EsNan(std::uint32_t b) { return (b & ~kSigno) > kInfinito; }
bool EsNoFinito(std::uint32_t b) { return (b & kInfinito) == kInfinito; }
bool EsCero(std::uint32_t b) { return (b & ~kSigno) == 0; }

std::uint32_t NanDeX86(std::uint32_t x, std::uint32_t y) {
  if (EsNan(x)) return x | kSilencio;
  if (EsNan(y)) return y | kSilencio;
  return kNanPorDefecto;
}

// x != 0. Sin funciones propias del compilador: la misma cuenta en todos.
int CerosALaIzquierda(std::uint64_t x) {
  int n = 0;
  for (int paso = 32; paso > 0; paso /= 2) {
    if ((x >> (64 - paso)) == 0) {
      n += paso;
      x <<= paso;
    }
  }
  return n;
}

// Al más cercano con empates al par: m es lo que se conserva, `resto` lo
// descartado y `mitad` media unidad de m en las mismas unidades que `resto`.
bool SubeAlRedondear(std::uint64_t m, std::uint64_t resto,
                     std::uint64_t mitad) {
  return resto > mitad || (resto == mitad && (m & 1) != 0);
}

// ±mantisa·2^exponente, exacto: un producto de dos float finitos, o su
// suma ya redondeada a 64 bits. mantisa es 0 o tiene el bit 63 puesto.
struct Extendido {
  bool negativo;
  std::uint64_t mantisa;
  int exponente;
};

// Mantisa entera y exponente de un float finito: valor = m·2^e.
void Descomponer(std::uint32_t b, std::uint32_t& m, int& e) {
  const int campo = static_cast<int>((b >> 23) & 0xff);
  m = b & 0x7fffffu;
  if (campo == 0) {
    e = -149;
  } else {
    m |= 0x800000u;
    e = campo - 150;
  }
}

// Exacto: 24 × 24 bits caben en 48.
Extendido Multiplicar(std::uint32_t x, std::uint32_t y) {
  std::uint32_t mx, my;
  int ex, ey;
  Descomponer(x, mx, ex);
  Descomponer(y, my, ey);
  Extendido p{((x ^ y) & kSigno) != 0, std::uint64_t{mx} * my, 0};
  if (p.mantisa != 0) {
    const int ceros = CerosALaIzquierda(p.mantisa);
    p.mantisa <<= ceros;
    p.exponente = ex + ey - ceros;
  }
  return p;
}

// p + q, exactos y finitos, redondeado una vez a 64 bits de mantisa. Los
// exponentes de los productos de float (de -361 a 255) quedan muy dentro
// del rango del formato extendido: ni desbordamiento ni subnormales.
Extendido Sumar(Extendido p, Extendido q) {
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
  // |p| ≥ |q|. En 128 bits (alto, bajo), en unidades de 2^(p.exponente-63):
  // p con su bit alto en el 126, q desplazado d bits a la derecha. Cada
  // mantisa tiene a lo sumo 48 bits significativos: hasta d = 79 q es
  // exacto; más abajo lo que se pierde va al bit 0 (bit pegajoso), pues
  // entonces la suma pasa de 2^125 y los límites de redondeo a 64 bits son
  // múltiplos de 2^61: el valor con el bit pegajoso y el exacto caen entre
  // los mismos dos pares consecutivos y se redondean igual.
  const int d = p.exponente - q.exponente;
  const std::uint64_t x_alto = p.mantisa >> 1, x_bajo = p.mantisa << 63;
  std::uint64_t y_alto = 0, y_bajo;
  if (d <= 63) {
    y_alto = d == 63 ? 0 : q.mantisa >> (d + 1);
    y_bajo = q.mantisa << (63 - d);
  } else if (d < 127) {
    const int corrimiento = d - 63;
    const std::uint64_t perdido =
        q.mantisa & ((std::uint64_t{1} << corrimiento) - 1);
    y_bajo = (q.mantisa >> corrimiento) | (perdido != 0 ? 1 : 0);
  } else {
    y_bajo = 1;
  }
  std::uint64_t alto, bajo;
  if (p.negativo == q.negativo) {
    bajo = x_bajo + y_bajo;
    alto = x_alto + y_alto + (bajo < x_bajo ? 1 : 0);
  } else {
    bajo = x_bajo - y_bajo;
    alto = x_alto - y_alto - (x_bajo < y_bajo ? 1 : 0);
  }
  Extendido s{p.negativo, 0, p.exponente - 63};
  if (alto == 0) {
    // Cabe en 64 bits: exacto. Una resta que se anula da +0.
    if (bajo == 0) return Extendido{false, 0, 0};
    const int ceros = CerosALaIzquierda(bajo);
    s.mantisa = bajo << ceros;
    s.exponente -= ceros;
    return s;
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
  if (m < (std::uint64_t{1} << 23)) return signo | static_cast<std::uint32_t>(m);
  if (unidad > 104) return signo | kInfinito;
  return signo | (static_cast<std::uint32_t>(unidad + 150) << 23) |
         (static_cast<std::uint32_t>(m) & 0x7fffffu);
}

// Un producto con un factor infinito o NaN: sus bits si es infinito o NaN,
// kFinito si los dos factores son finitos.
constexpr std::uint32_t kFinito = 0;

std::uint32_t ProductoNoFinito(std::uint32_t x, std::uint32_t y) {
  if (EsNan(x) || EsNan(y)) return NanDeX86(x, y);
  if (!EsNoFinito(x) && !EsNoFinito(y)) return kFinito;
  // 0·∞ no es válido.
  if (EsCero(x) || EsCero(y)) return kNanPorDefecto;
  return ((x ^ y) & kSigno) | kInfinito;
}

std::uint32_t ComponenteNoFinito(std::uint32_t a, std::uint32_t b,
                                 std::uint32_t c, std::uint32_t d,
                                 bool resta) {
  const std::uint32_t p = ProductoNoFinito(a, b);
  std::uint32_t q = ProductoNoFinito(c, d);
  if (EsNan(p) || EsNan(q)) return NanDeX86(p, q);
  if (resta && q != kFinito) q ^= kSigno;
  if (p == kFinito) return q;
  if (q == kFinito) return p;
  // ∞ - ∞ no es válido.
  return p == q ? p : kNanPorDefecto;
}

float Componente(float a, float b, float c, float d, bool resta) {
  const std::uint32_t x = Bits(a), y = Bits(b), z = Bits(c), w = Bits(d);
  if (EsNoFinito(x) || EsNoFinito(y) || EsNoFinito(z) || EsNoFinito(w))
    return DeBits(ComponenteNoFinito(x, y, z, w, resta));
  const Extendido p = Multiplicar(x, y);
  Extendido q = Multiplicar(z, w);
  if (resta) q.negativo = !q.negativo;
  return DeBits(RedondearAFloat(Sumar(p, q)));
}

}  // namespace

float DiferenciaDeProductos(float a, float b, float c, float d) {
  return Componente(a, b, c, d, true);
}

float SumaDeProductos(float a, float b, float c, float d) {
  return Componente(a, b, c, d, false);
}

float UnificarNan(float resultado, float x, float y) {
  if (!EsNan(Bits(resultado))) return resultado;
  return DeBits(NanDeX86(Bits(x), Bits(y)));
}
