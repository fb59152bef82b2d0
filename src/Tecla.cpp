#include "Tecla.h"

namespace Consola {

namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18, kSub = 0x1a;
// Los bytes de C1 con que empiezan las secuencias en un terminal de 8 bits:
// CSI y SS3, los de las cadenas de control (DCS, SOS, OSC, PM y APC), y el
// que las termina (ST).
constexpr unsigned char kCsi = 0x9b, kSs3 = 0x8f, kOsc = 0x9d, kSt = 0x9c;
constexpr bool EmpiezaCadena(unsigned char c) {
  return c == 0x90 || c == 0x98 || c == kOsc || c == 0x9e || c == 0x9f;
}
// Las letras que, tras ESC, abren lo mismo: OSC, DCS, SOS, PM y APC.
constexpr bool LetraDeCadena(unsigned char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}
// Cuánto se lee como mucho de una cadena de control tras su comienzo: más
// que cualquier respuesta de un terminal (un color, una capacidad de
// XTGETTCAP, el título de la ventana), y poco si lo que siguió a su comienzo
// no era una cadena. Lo que pase de ahí queda para quien lea después.
constexpr int kLargoDeCadena = 4096;

// Cuántos bytes siguen al primero de un carácter UTF-8, o 0 si no empieza uno.
int Continuaciones(unsigned char c) {
  return c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;
}

// El lector de una tecla: el último byte leído, y cuántos van.
class Lector {
 public:
  Lector(Bytes& bytes, bool utf8) : bytes_(bytes), utf8_(utf8) {}

  // Un byte leído no se puede devolver: lo que venga detrás de la tecla es
  // de quien lea después. Así que cada byte decide si la tecla sigue, sin
  // mirar el siguiente:
  // - ESC [ y ESC O abren una secuencia de ECMA-48: las flechas, F1 a F12
  //   con sus modificadores, las respuestas del terminal (Secuencia).
  // - ESC ], ESC P, ESC X, ESC ^ y ESC _ abren una cadena de control (OSC,
  //   DCS, SOS, PM y APC), como la respuesta a la pregunta por el color del
  //   fondo, que se lee hasta su final (Cadena).
  // - En un terminal de 8 bits (sin UTF-8), sus bytes de C1 abren lo mismo
  //   que sus formas con ESC.
  // - ESC ESC [ y ESC ESC O: Alt con una de ellas (rxvt).
  // - ESC, o ESC ESC, y cualquier otra tecla de un carácter: Alt con ella.
  // - Un carácter UTF-8 entero si el terminal es UTF-8; si no, cada byte es
  //   una tecla (Latin-1, CP1251 y los demás juegos de un byte). Un byte que
  //   no continúa el carácter lo termina, y es de la tecla.
  // Lo que solo una respuesta del terminal envía de una vez (una cadena de
  // control, el byte de C1 que abre algo, el tercero tras ESC ESC) solo se
  // toma si su byte siguiente ya espera: si no, es una tecla corriente (Alt
  // con ], un carácter de CP1251 como ђ, Alt-Esc) y lo tecleado después queda.
  // Sin el byte siguiente a tiempo, la tecla es lo leído (un Esc solo, Alt-[).
  int Tecla() {
    if (!Siguiente(Plazo::Ninguno)) return n_;
    if (!utf8_ && (c_ == kCsi || c_ == kSs3 || EmpiezaCadena(c_))) {
      const unsigned char introductor = c_;
      if (!Siguiente(Plazo::Cero)) return n_;
      if (introductor == kCsi || introductor == kSs3) {
        Secuencia(introductor == kCsi);
      } else {
        Cadena(introductor == kOsc);
      }
      return n_;
    }
    if (c_ == kEsc) {
      if (!Siguiente(Plazo::Demora)) return n_;
      const bool dosEsc = c_ == kEsc;
      if (dosEsc && !Siguiente(Plazo::Cero)) return n_;
      if (c_ == '[' || c_ == 'O') {
        const bool csi = c_ == '[';
        if (Siguiente(Plazo::Demora)) Secuencia(csi);
        return n_;
      }
      if (!dosEsc && LetraDeCadena(c_)) {
        const bool osc = c_ == ']';
        if (Siguiente(Plazo::Cero)) Cadena(osc);
        return n_;
      }
    }
    if (!utf8_) return n_;
    for (int k = Continuaciones(c_); k > 0; --k)
      if (!Siguiente(Plazo::Demora) || (c_ & 0xc0) != 0x80) return n_;
    return n_;
  }

 private:
  bool Siguiente(Plazo plazo) {
    if (!bytes_.Siguiente(c_, plazo)) return false;
    ++n_;
    return true;
  }

  // El resto de una secuencia de CSI o de SS3, leído ya el byte que sigue a
  // su comienzo: sus parámetros (0x30-0x3F) e intermedios (0x20-0x2F) hasta
  // el byte final. '$' es final: con él termina rxvt sus teclas con
  // Mayúsculas (ESC [ 2 $). La consola de Linux da F1 a F5 como ESC [ [ y una
  // letra. `csi`: si es CSI, no SS3.
  void Secuencia(bool csi) {
    const bool corchete = csi && c_ == '[';
    if (corchete) {
      Siguiente(Plazo::Demora);
      return;
    }
    while (c_ >= 0x20 && c_ <= 0x3f && c_ != '$' && Siguiente(Plazo::Demora)) {
    }
  }

  // El resto de una cadena de control, leído ya su primer byte, hasta su
  // final: ST (ESC \, o 0x9C en 8 bits), BEL tras OSC (como lo termina
  // xterm), o CAN y SUB, que la anulan. Un ESC que no es de ST también la
  // termina, y se lee lo que le sigue.
  void Cadena(bool osc) {
    for (int leidos = 1;; ++leidos) {
      if (c_ == kEsc) {
        Siguiente(Plazo::Demora);
        return;
      }
      if ((osc && c_ == kBel) || (!utf8_ && c_ == kSt) || c_ == kCan || c_ == kSub) return;
      if (leidos == kLargoDeCadena || !Siguiente(Plazo::Demora)) return;
    }
  }

  Bytes& bytes_;
  const bool utf8_;
  unsigned char c_ = 0;
  int n_ = 0;
};

}  // namespace

int LeerTecla(Bytes& bytes, bool utf8) { return Lector(bytes, utf8).Tecla(); }

}  // namespace Consola
