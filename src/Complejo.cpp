#include "Complejo.h"

#include "Consola.h"
#include "Extendido.h"
#include "Numero.h"

CComplejo::CComplejo() : real(0), imag(0) {}

CComplejo::CComplejo(float parteReal, float parteImag) : real(parteReal), imag(parteImag) {}

CComplejo::CComplejo(CComplejo const& otro)
    : real(otro.real), imag(otro.imag) {}

CComplejo::~CComplejo() {}

CComplejo& CComplejo::operator=(CComplejo const& otro) {
  real = otro.real;
  imag = otro.imag;
  return *this;
}

void CComplejo::AsignarReal(float parteReal) { real = parteReal; }

void CComplejo::AsignarImag(float parteImag) { imag = parteImag; }

// Un NaN sale con el signo que le dé la máquina: FormatoNumero los escribe
// todos igual.
CComplejo CComplejo::operator+(CComplejo const& otro) {
  return CComplejo(real + otro.real, imag + otro.imag);
}

CComplejo CComplejo::operator-(CComplejo const& otro) {
  return CComplejo(real - otro.real, imag - otro.imag);
}

CComplejo CComplejo::operator*(CComplejo const& otro) {
  // Cada componente entero con 64 bits de mantisa y redondeado una sola vez
  // a float; así (1e30, 1e30)² da (0, inf) y no (nan, inf).
  return CComplejo(DiferenciaDeProductos(real, otro.real, imag, otro.imag),
                   SumaDeProductos(real, otro.imag, imag, otro.real));
}

namespace {

// Carácter a carácter: la escritura de un carácter en Flujos va en línea, y
// una parte suele tener uno o dos; la de un texto copia con memcpy, y el
// diálogo ejecuta más instrucciones (cuántas, en la guía).
void EscribirParte(Consola::Flujos& salida, float valor) {
  char texto[kLargoNumero];
  const char* fin = FormatoNumero(texto, valor);
  for (const char* c = texto; c < fin; ++c) salida.Escribir(*c);
}

}  // namespace

// Pieza a pieza en los Flujos de la consola, que ya juntan la salida: ni
// una llamada más al sistema, y ningún texto entero cuyo largo haya que
// acotar. Los Flujos se buscan una vez: cada Consola::Escribir los busca.
void CComplejo::Visualizar() {
  Consola::Flujos& salida = Consola::Estandar();
  if (imag < 0) {
    EscribirParte(salida, real);
    EscribirParte(salida, imag);
    salida.Escribir('i');
  } else if (imag == 0) {
    EscribirParte(salida, real);
  } else {
    // imag > 0 o NaN.
    if (real != 0) {
      EscribirParte(salida, real);
      salida.Escribir('+');
    }
    EscribirParte(salida, imag);
    salida.Escribir('i');
  }
}

void CComplejo::IntroducirValores() {
  Consola::NuevaLinea();
  Consola::Escribir("Introduzca la parte real: ");
  LeerNumero(Consola::Estandar(), real);
  Consola::NuevaLinea();
  Consola::Escribir("Introduzca la parte imaginaria: ");
  LeerNumero(Consola::Estandar(), imag);
}
