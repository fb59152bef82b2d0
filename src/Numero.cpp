#include "Numero.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// Un double con más cifras significativas que estas se redondea igual que
// sus primeras 800 seguidas de una cifra no nula por cada resto no nulo:
// ningún punto medio entre dos double tiene más de 767 cifras. Así un número
// de cualquier longitud se lee en memoria fija.
constexpr int kCifrasGuardadas = 800;

// Más allá de este exponente decimal todo número de como mucho 801 cifras
// se sale del rango de double por arriba o por abajo; los exponentes
// mayores se recortan aquí para que ningún entero desborde.
constexpr std::int64_t kExponenteTope = 100000;

// Tope de los contadores mientras se recoge: lejos de kExponenteTope y de
// los límites de int64_t, para sumar sin desbordar.
constexpr std::int64_t kContadorTope = std::int64_t{1} << 60;

std::int64_t Saturar(std::int64_t x) {
  if (x > kContadorTope) return kContadorTope;
  if (x < -kContadorTope) return -kContadorTope;
  return x;
}

bool EsBlanco(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool EsCifra(int c) { return c >= '0' && c <= '9'; }

// El número recogido, normalizado sobre la marcha: valor = ±cifras × 10^e,
// con e = ajuste + (signo del exponente) × exponente.
struct NumeroRecogido {
  bool negativo = false;
  bool hayCifrasMantisa = false;
  bool hayPunto = false;
  bool hayExponente = false;
  bool exponenteNegativo = false;
  bool hayCifrasExponente = false;
  bool puntoTrasExponente = false;
  bool restoNoNulo = false;
  int guardadas = 0;
  std::int64_t ajuste = 0;
  std::int64_t exponente = 0;
  char cifras[kCifrasGuardadas];

  void CifraMantisa(char c) {
    hayCifrasMantisa = true;
    if (guardadas == 0 && c == '0') {
      // Los ceros a la izquierda no cuentan; tras el punto corren la coma.
      if (hayPunto) ajuste = Saturar(ajuste - 1);
      return;
    }
    if (guardadas < kCifrasGuardadas) {
      cifras[guardadas++] = c;
      if (hayPunto) ajuste = Saturar(ajuste - 1);
    } else {
      if (c != '0') restoNoNulo = true;
      if (!hayPunto) ajuste = Saturar(ajuste + 1);
    }
  }

  void CifraExponente(char c) {
    hayCifrasExponente = true;
    exponente = exponente < kContadorTope / 10 ? exponente * 10 + (c - '0')
                                               : kContadorTope;
  }

  bool Completo() const {
    return hayCifrasMantisa && (!hayExponente || hayCifrasExponente) &&
           !puntoTrasExponente;
  }

  // Convierte a double y redondea a float; false si no cabe en double.
  bool Convertir(float& valor) const {
    double d = 0.0;
    if (guardadas > 0) {
      // cifras, la cifra de relleno y "e-100000": sobra sitio.
      char texto[kCifrasGuardadas + 32];
      int n = 0;
      for (int i = 0; i < guardadas; ++i) texto[n++] = cifras[i];
      std::int64_t e = Saturar(ajuste + (exponenteNegativo ? -exponente
                                                            : exponente));
      if (restoNoNulo) {
        texto[n++] = '1';
        e = Saturar(e - 1);
      }
      if (e > kExponenteTope) e = kExponenteTope;
      if (e < -kExponenteTope) e = -kExponenteTope;
      texto[n++] = 'e';
      auto fin = std::to_chars(texto + n, texto + sizeof texto, e).ptr;
      auto r = std::from_chars(texto, fin, d);
      if (r.ec != std::errc() || r.ptr != fin) return false;
    }
    valor = static_cast<float>(negativo ? -d : d);
    return true;
  }
};

}  // namespace

bool LeerNumero(std::istream& entrada, float& valor) {
  if (!entrada.good()) return false;
  if (std::ostream* atada = entrada.tie()) {
    atada->flush();
    // Sin salida nadie ve las preguntas: esperar respuestas sería colgarse.
    if (!atada->good()) {
      entrada.setstate(std::ios_base::failbit);
      return false;
    }
  }
  std::streambuf* buf = entrada.rdbuf();
  if (buf == nullptr) {
    entrada.setstate(std::ios_base::badbit);
    return false;
  }
  using Rasgos = std::char_traits<char>;
  const int kFin = Rasgos::eof();

  int c = buf->sgetc();
  while (c != kFin && EsBlanco(c)) c = buf->snextc();
  if (c == kFin) {
    entrada.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return false;
  }

  NumeroRecogido n;
  bool recogido = false;
  if (c == '+' || c == '-') {
    n.negativo = (c == '-');
    recogido = true;
    c = buf->snextc();
  }
  while (c != kFin) {
    if (EsCifra(c)) {
      if (n.hayExponente) {
        n.CifraExponente(static_cast<char>(c));
      } else {
        n.CifraMantisa(static_cast<char>(c));
      }
    } else if (c == '.' && !n.hayPunto) {
      n.hayPunto = true;
      if (n.hayExponente) n.puntoTrasExponente = true;
    } else if ((c == 'e' || c == 'E') && !n.hayExponente && recogido) {
      n.hayExponente = true;
      int s = buf->snextc();
      if (s == '+' || s == '-') {
        n.exponenteNegativo = (s == '-');
        c = buf->snextc();
      } else {
        c = s;
      }
      continue;
    } else {
      break;
    }
    recogido = true;
    c = buf->snextc();
  }
  if (c == kFin) entrada.setstate(std::ios_base::eofbit);

  if (!n.Completo() || !n.Convertir(valor)) {
    entrada.setstate(std::ios_base::failbit);
    return false;
  }
  return true;
}

void EscribirNumero(std::ostream& salida, float valor) {
  // "-3.40282e+38" es el texto más largo posible; "-nan" y "-inf", más cortos.
  char texto[32];
  auto r = std::to_chars(texto, texto + sizeof texto,
                         static_cast<double>(valor),
                         std::chars_format::general, 6);
  salida.write(texto, r.ptr - texto);
}
