#include "Extendido.h"

#include <cmath>
#include <cstdint>
#include <limits>

float SumaCorregida(double p, double q, double s) {
  // El error de s, exacto: p + q = s + e. El TwoSum de Knuth y Møller, sin
  // suponer |p| ≥ |q|; nada desborda, los productos no pasan de 2^256.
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
  const int exponente = static_cast<int>(bits >> 52) - 1023;  // 2^E ≤ |s|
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

