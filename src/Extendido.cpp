#include "Extendido.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Cada suma y cada producto de double deben redondearse a double donde el
// código los escribe; con la x87 (FLT_EVAL_METHOD 2) se quedarían en 80 bits.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "El producto complejo necesita float y double evaluados en su propio formato (FLT_EVAL_METHOD 0): en x86 de 32 bits, -msse2 -mfpmath=sse"
#endif

namespace {

std::uint64_t BitsDeDouble(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// p + q exacto y finito: s = p + q redondeado a double más su error e, con
// p + q = s + e exactamente. El TwoSum de Knuth y Møller: seis operaciones,
// sin saltos y sin suponer |p| ≥ |q|.
float Componente(double p, double q) {
  const double s = p + q;
  const double qs = s - p;
  const double e = (p - (s - qs)) + (q - qs);

  // El valor exacto x = s + e cae, como s y como su redondeo a 64 bits r, en
  // el mismo intervalo entre dos puntos medios de float consecutivos: los
  // puntos medios (25 bits, desde 2^-150) son double y números de 64 bits, y
  // redondear a una malla que los contiene no los cruza. Dentro de un
  // intervalo todo va al mismo float, así que float(s) = float(r) salvo si s
  // es un punto medio M. Entonces r = M mientras |e| no pase de media unidad
  // de 64 bits de M, 2^(E-64) (en el empate exacto también: M es par a 64
  // bits), y M va al par como float(s); si |e| pasa, r queda del lado de e y
  // el float es el vecino de ese lado. Bajo una potencia de dos la media
  // unidad es la mitad, pero el único punto medio potencia de dos, 2^-150,
  // va a 0 tanto en el empate como por debajo.
  const std::uint64_t bits = BitsDeDouble(s) & ~(std::uint64_t{1} << 63);
  const int exponente = static_cast<int>(bits >> 52) - 1023;  // E de 2^E ≤ |s|
  if (exponente >= -150 && exponente <= 127) {
    // La media unidad del float, en bits de la mantisa de s (con el bit
    // implícito, 52): 28 para los normales, más arriba para los subnormales,
    // cuya unidad es siempre 2^-149.
    const int medio = exponente >= -126 ? 28 : -98 - exponente;
    const std::uint64_t mantisa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const std::uint64_t bajos = mantisa & ((std::uint64_t{2} << medio) - 1);
    if (bajos == (std::uint64_t{1} << medio) &&
        std::fabs(e) > std::ldexp(1.0, exponente - 64)) {
      // El double vecino de s hacia e ya está dentro del intervalo del float
      // de ese lado.
      const double hacia = e > 0 ? std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::infinity();
      return static_cast<float>(std::nextafter(s, hacia));
    }
  }
  return static_cast<float>(s);
}

}  // namespace

// Un producto de dos float es exacto en double: 24 × 24 bits caben en 53, y
// su exponente (de 2^-298 a 2^256) en el de double. Infinitos y NaN pasan
// por las mismas operaciones de IEEE: s no es finito y se guarda tal cual.
float DiferenciaDeProductos(float a, float b, float c, float d) {
  return Componente(static_cast<double>(a) * b, -(static_cast<double>(c) * d));
}

float SumaDeProductos(float a, float b, float c, float d) {
  return Componente(static_cast<double>(a) * b, static_cast<double>(c) * d);
}
