#include "Numero.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "Decimal.h"

namespace {

// Un double con más cifras significativas que estas se redondea igual que
// sus primeras 800 seguidas de una cifra no nula por cada resto no nulo:
// ningún punto medio entre dos double tiene más de 767 cifras. Así un número
// de cualquier longitud se lee en memoria fija.
constexpr int kCifrasGuardadas = 800;

constexpr int kFin = std::char_traits<char>::eof();

constexpr std::ptrdiff_t kAreaMaxima = std::ptrdiff_t{1} << 30;

bool EsBlanco(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool EsCifra(int c) { return c >= '0' && c <= '9'; }

// El número recogido, ya normalizado: valor = ±cifras × 10^ajuste. Las
// cifras significativas se guardan al principio del texto que después se
// convierte, para no copiarlas.
struct Mantisa {
  char texto[kCifrasGuardadas + 32];  // cifras, la de relleno, "e" y un int64_t
  int guardadas = 0;
  bool restoNoNulo = false;
  std::int64_t ajuste = 0;

  // Una cifra antes del punto (`fraccion` false) o después.
  void Cifra(int c, bool fraccion) {
    if (guardadas == 0 && c == '0') {
      // Los ceros a la izquierda no cuentan; tras el punto corren la coma.
      if (fraccion) --ajuste;
    } else if (guardadas < kCifrasGuardadas) {
      texto[guardadas++] = static_cast<char>(c);
      if (fraccion) --ajuste;
    } else {
      if (c != '0') restoNoNulo = true;
      if (!fraccion) ++ajuste;
    }
  }

  // Convierte a double, y de ahí a float, con el exponente escrito `e`;
  // false si el valor no cabe en double.
  bool Convertir(bool negativo, std::int64_t e, float& valor) {
    double d = 0.0;
    if (guardadas > 0) {
      int n = guardadas;
      e += ajuste;
      if (restoNoNulo) {
        texto[n++] = '1';
        --e;
      }
      if (e != 0) {
        texto[n++] = 'e';
        n = static_cast<int>(
            std::to_chars(texto + n, texto + sizeof texto, e).ptr - texto);
      }
      if (!ConvertirDecimal(texto, texto + n, d)) return false;
    }
    valor = static_cast<float>(negativo ? -d : d);
    return true;
  }
};

// Recorre los caracteres de un streambuf uno a uno, por sus funciones. El
// actual se recuerda: pedirlo otra vez al streambuf tras el fin sería leer
// otra vez, y un terminal esperaría una línea más.
class CursorDeFlujo {
 public:
  explicit CursorDeFlujo(std::streambuf* buf) : buf_(buf), actual_(buf->sgetc()) {}
  int Actual() const { return actual_; }
  int Siguiente() { return actual_ = buf_->snextc(); }

 private:
  std::streambuf* buf_;
  int actual_;
};

// Recorre lo que un streambuf ya tiene leído en su área de lectura, con
// punteros propios; al final del área da kFin y lo anota.
class CursorDeArea {
 public:
  CursorDeArea(const char* inicio, const char* fin) : p_(inicio), fin_(fin) {}
  int Actual() {
    if (p_ < fin_) return static_cast<unsigned char>(*p_);
    agotado_ = true;
    return kFin;
  }
  int Siguiente() {
    ++p_;
    return Actual();
  }
  bool Agotado() const { return agotado_; }
  const char* Posicion() const { return p_; }

 private:
  const char* p_;
  const char* fin_;
  bool agotado_ = false;
};

// El área de lectura de cualquier streambuf: sus punteros son protegidos,
// pero un puntero a miembro tomado desde una clase derivada los alcanza.
struct AreaDeLectura : std::streambuf {
  static const char* Inicio(std::streambuf* b) {
    return (b->*&AreaDeLectura::gptr)();
  }
  static const char* Fin(std::streambuf* b) {
    return (b->*&AreaDeLectura::egptr)();
  }
  static void Avanzar(std::streambuf* b, int n) {
    (b->*&AreaDeLectura::gbump)(n);
  }
};

// Recoge con `cursor` el texto de un número en este orden: signo, cifras,
// punto y cifras, exponente con su signo y sus cifras, y aún un punto (que ya
// invalida el número) con más cifras. El primer carácter que no cabe se queda
// sin leer. Pasa cada cifra de la mantisa a `cifra` y deja en `exponente` el
// exponente escrito; devuelve si el texto es un número completo.
template <class Cursor, class Cifra>
bool Recoger(Cursor& cursor, Cifra cifra, std::int64_t& exponente) {
  int c = cursor.Actual();
  bool recogido = false;
  if (c == '+' || c == '-') {
    recogido = true;
    c = cursor.Siguiente();
  }
  bool hayCifras = false;
  for (; EsCifra(c); c = cursor.Siguiente()) {
    hayCifras = true;
    cifra(c, false);
  }
  bool hayPunto = false;
  if (c == '.') {
    hayPunto = true;
    for (c = cursor.Siguiente(); EsCifra(c); c = cursor.Siguiente()) {
      hayCifras = true;
      cifra(c, true);
    }
  }
  recogido = recogido || hayCifras || hayPunto;

  bool completo = hayCifras;
  exponente = 0;
  if ((c == 'e' || c == 'E') && recogido) {
    c = cursor.Siguiente();
    const bool negativo = (c == '-');
    if (c == '+' || c == '-') c = cursor.Siguiente();
    bool hayCifrasExponente = false;
    for (; EsCifra(c); c = cursor.Siguiente()) {
      hayCifrasExponente = true;
      if (exponente < kTopeDelExponenteEscrito)
        exponente = exponente * 10 + (c - '0');
    }
    if (negativo) exponente = -exponente;
    completo = completo && hayCifrasExponente;
    if (c == '.' && !hayPunto) {
      completo = false;
      for (c = cursor.Siguiente(); EsCifra(c); c = cursor.Siguiente()) {
      }
    }
  }
  return completo;
}

// Convierte el texto de un número completo, tal cual, a double y de ahí a
// float; false si no cabe en double.
bool ConvertirTexto(const char* inicio, const char* fin, float& valor) {
  double d = 0.0;
  if (!ConvertirDecimal(inicio, fin, d)) return false;
  valor = static_cast<float>(d);
  return true;
}

bool Fallo(std::istream& entrada) {
  entrada.setstate(std::ios_base::failbit);
  return false;
}

}  // namespace

bool LeerNumero(std::istream& entrada, float& valor) {
  if (!entrada.good()) return false;
  if (std::ostream* atada = entrada.tie()) {
    atada->flush();
    // Sin salida nadie ve las preguntas: esperar respuestas sería colgarse.
    if (!atada->good()) return Fallo(entrada);
  }
  std::streambuf* buf = entrada.rdbuf();
  if (buf == nullptr) {
    entrada.setstate(std::ios_base::badbit);
    return false;
  }

  int c = buf->sgetc();
  while (c != kFin && EsBlanco(c)) c = buf->snextc();
  if (c == kFin) {
    entrada.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return false;
  }

  std::int64_t exponente = 0;
  // Lo corriente: el número entero ya está en el área de lectura, seguido de
  // algo que no es suyo. Se reconoce allí mismo y se convierte sin copiarlo.
  // Más allá de kAreaMaxima caracteres se sigue por el camino largo: así lo
  // que se avanza cabe siempre en el int de gbump.
  const char* inicio = AreaDeLectura::Inicio(buf);
  const char* fin = AreaDeLectura::Fin(buf);
  if (fin - inicio > kAreaMaxima) fin = inicio + kAreaMaxima;
  CursorDeArea area(inicio, fin);
  if (inicio != nullptr) {
    const bool completo = Recoger(area, [](int, bool) {}, exponente);
    if (!area.Agotado()) {
      AreaDeLectura::Avanzar(buf, static_cast<int>(area.Posicion() - inicio));
      if (!completo || !ConvertirTexto(inicio, area.Posicion(), valor))
        return Fallo(entrada);
      return true;
    }
  }

  // Si no, carácter a carácter y en memoria fija, sea cual sea su longitud.
  const bool negativo = (c == '-');
  Mantisa m;
  CursorDeFlujo flujo(buf);
  const bool completo =
      Recoger(flujo, [&m](int cifra, bool fraccion) { m.Cifra(cifra, fraccion); },
              exponente);
  if (flujo.Actual() == kFin) entrada.setstate(std::ios_base::eofbit);
  if (!completo || !m.Convertir(negativo, exponente, valor))
    return Fallo(entrada);
  return true;
}

char* FormatoNumero(char* destino, float valor) {
  if (std::isnan(valor)) {
    for (const char* c = "-nan"; *c != '\0'; ++c) *destino++ = *c;
    return destino;
  }
  // Un entero de seis cifras o menos se escribe tal cual, sin punto ni
  // exponente; el cero negativo, como -0.
  if (valor > -1e6f && valor < 1e6f && valor == static_cast<int>(valor)) {
    char* p = destino;
    if (std::signbit(valor)) *p++ = '-';
    const int entero = static_cast<int>(valor);
    return std::to_chars(p, destino + kLargoNumero, entero < 0 ? -entero : entero)
        .ptr;
  }
  return std::to_chars(destino, destino + kLargoNumero,
                       static_cast<double>(valor), std::chars_format::general,
                       6)
      .ptr;
}
