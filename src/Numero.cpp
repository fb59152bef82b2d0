#include "Numero.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "Consola.h"
#include "Precision.h"

// El lector cuenta con el double de IEEE 754 (la cota de las cifras que se
// guardan sale de sus puntos medios) y LeerNumero, con que un double fuera
// del rango de float pase a infinito con una conversión sin más: en C++ eso
// no está definido, en IEEE 754 es el desbordamiento al más cercano.
static_assert(std::numeric_limits<float>::is_iec559 &&
                  std::numeric_limits<double>::is_iec559,
              "El lector de números necesita float y double de IEEE 754");

namespace {

// Truncamiento con «cifra pegajosa» (sticky digit), el de los conversores
// decimales con redondeo correcto: un número con más cifras significativas
// que estas se redondea igual que sus primeras 800 seguidas de una cifra no
// nula si alguna de las quitadas no lo es, porque ningún punto medio entre
// dos double tiene más de 768 cifras significativas (el de los dos mayores
// subnormales, (2^53 - 3) × 2^-1075). Así un número de cualquier longitud se
// lee en memoria fija.
constexpr int kCifrasGuardadas = 800;

// Quien lee las cifras del exponente escrito deja de hacerlo crecer al pasar
// de aquí: diez veces más, y una cifra, aún caben en int64_t, y cualquier
// texto que quepa en memoria tiene menos cifras, así que recortado sigue
// fuera del rango de double, y por el mismo lado.
constexpr std::int64_t kTopeDelExponenteEscrito = 100000000000000000;  // 10^17

// Con 801 cifras como mucho, cualquier exponente más allá de este deja el
// número fuera del rango de double; recortado aquí, el texto que se
// convierte es corto y su exponente cabe en cualquier conversor.
constexpr std::int64_t kTopeDelExponente = 100000;

constexpr int kFin = Consola::Flujos::kFin;

bool EsBlanco(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool EsCifra(int c) { return c >= '0' && c <= '9'; }

// El número recogido, ya normalizado: valor = ±cifras × 10^ajuste. Las
// cifras significativas se guardan al principio del texto que después se
// convierte, para no copiarlas.
struct Mantisa {
  char texto[kCifrasGuardadas + 32];  // cifras, la pegajosa, "e" y un int64_t
  int guardadas = 0;
  bool restoNoNulo = false;
  // Cuenta una por carácter leído: no se desborda en ningún tiempo posible.
  std::int64_t ajuste = 0;

  // Toma una serie de cifras, antes del punto (`fraccion` false) o después,
  // y devuelve el primer carácter que no es cifra. Tres bucles: los ceros a
  // la izquierda, que no cuentan (tras el punto corren la coma); las cifras
  // que se guardan; las que ya no, que solo cuentan si no son cero. Las
  // cuentas van en variables locales: cada cifra guardada es un char, que
  // para el compilador puede ser cualquier otro dato, y con las cuentas en
  // la estructura las volvería a leer de memoria tras cada una (lo que
  // cuesta, en la guía).
  int Cifras(Consola::Flujos& entrada, bool fraccion, bool& hayCifras) {
    int c = entrada.Actual();
    if (!EsCifra(c)) return c;
    hayCifras = true;
    int n = guardadas;
    std::int64_t a = ajuste;
    if (n == 0) {
      for (; c == '0'; c = entrada.Siguiente())
        if (fraccion) --a;
    }
    const int antes = n;
    for (; n < kCifrasGuardadas && EsCifra(c); c = entrada.Siguiente())
      texto[n++] = static_cast<char>(c);
    if (fraccion) a -= n - antes;
    bool resto = restoNoNulo;
    for (; EsCifra(c); c = entrada.Siguiente()) {
      if (c != '0') resto = true;
      if (!fraccion) ++a;
    }
    guardadas = n;
    ajuste = a;
    restoNoNulo = resto;
    return c;
  }

  // Convierte a double con from_chars, con el exponente escrito `e`; false
  // si el double es infinito, o cero con alguna cifra no nula (from_chars da
  // entonces result_out_of_range).
  bool Convertir(bool negativo, std::int64_t e, double& valor) {
    double d = 0.0;
    if (guardadas > 0) {
      int n = guardadas;
      e += ajuste;
      if (restoNoNulo) {
        texto[n++] = '1';
        --e;
      }
      if (e > kTopeDelExponente) e = kTopeDelExponente;
      if (e < -kTopeDelExponente) e = -kTopeDelExponente;
      if (e != 0) {
        texto[n++] = 'e';
        n = static_cast<int>(
            std::to_chars(texto + n, texto + sizeof texto, e).ptr - texto);
      }
      const PrecisionDoble precision;
      if (std::from_chars(texto, texto + n, d).ec != std::errc()) return false;
    }
    valor = negativo ? -d : d;
    return true;
  }
};

// Recoge de `entrada` el texto de un número en este orden: signo, cifras,
// punto y cifras, exponente con su signo y sus cifras, y aún un punto (que ya
// invalida el número) con más cifras. El primer carácter que no cabe se queda
// sin leer. Pasa cada cifra de la mantisa a `m` y deja en `exponente` el
// exponente escrito; devuelve si el texto es un número completo.
bool Recoger(Consola::Flujos& entrada, Mantisa& m, std::int64_t& exponente) {
  int c = entrada.Actual();
  bool recogido = false;
  if (c == '+' || c == '-') {
    recogido = true;
    c = entrada.Siguiente();
  }
  bool hayCifras = false;
  c = m.Cifras(entrada, false, hayCifras);
  bool hayPunto = false;
  if (c == '.') {
    hayPunto = true;
    entrada.Siguiente();
    c = m.Cifras(entrada, true, hayCifras);
  }
  recogido = recogido || hayCifras || hayPunto;

  bool completo = hayCifras;
  exponente = 0;
  if ((c == 'e' || c == 'E') && recogido) {
    c = entrada.Siguiente();
    const bool negativo = (c == '-');
    if (c == '+' || c == '-') c = entrada.Siguiente();
    bool hayCifrasExponente = false;
    for (; EsCifra(c); c = entrada.Siguiente()) {
      hayCifrasExponente = true;
      if (exponente < kTopeDelExponenteEscrito)
        exponente = exponente * 10 + (c - '0');
    }
    if (negativo) exponente = -exponente;
    completo = completo && hayCifrasExponente;
    if (c == '.' && !hayPunto) {
      completo = false;
      for (c = entrada.Siguiente(); EsCifra(c); c = entrada.Siguiente()) {
      }
    }
  }
  return completo;
}

bool Fallo(Consola::Flujos& entrada) {
  entrada.Fallar();
  return false;
}

}  // namespace

bool LeerNumero(Consola::Flujos& entrada, float& valor) {
  double d = 0.0;
  if (!LeerDouble(entrada, d)) return false;
  valor = static_cast<float>(d);
  return true;
}

bool LeerDouble(Consola::Flujos& entrada, double& valor) {
  if (!entrada.Buena()) return false;
  // La pregunta sale antes de esperar la respuesta. Sin salida nadie ve las
  // preguntas: esperar respuestas sería colgarse.
  if (!entrada.Vaciar()) return Fallo(entrada);

  int c = entrada.Actual();
  while (c != kFin && EsBlanco(c)) c = entrada.Siguiente();
  if (c == kFin) {
    entrada.MarcarFinal();
    return Fallo(entrada);
  }

  // Carácter a carácter y en memoria fija, sea cual sea su longitud.
  const bool negativo = (c == '-');
  Mantisa m;
  std::int64_t exponente = 0;
  const bool completo = Recoger(entrada, m, exponente);
  if (entrada.Actual() == kFin) entrada.MarcarFinal();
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
  // exponente; el cero negativo, como -0. Es lo corriente en el diálogo, y
  // to_chars con precisión tarda mucho más que con un entero (cuánto, en la
  // guía).
  if (valor > -1e6f && valor < 1e6f && valor == static_cast<float>(static_cast<int>(valor))) {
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
