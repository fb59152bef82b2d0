#include "Complejo.h"

#include "Consola.h"
#include "Extendido.h"
#include "Numero.h"

CComplejo::CComplejo() : real(0), imag(0) {}

CComplejo::CComplejo(float real, float imag) : real(real), imag(imag) {}

CComplejo::CComplejo(CComplejo const& otro)
    : real(otro.real), imag(otro.imag) {}

CComplejo::~CComplejo() {}

CComplejo& CComplejo::operator=(CComplejo const& otro) {
  real = otro.real;
  imag = otro.imag;
  return *this;
}

void CComplejo::AsignarReal(float real) { this->real = real; }

void CComplejo::AsignarImag(float imag) { this->imag = imag; }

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

void CComplejo::Visualizar() {
  // Todo el texto de una vez: una sola escritura en el flujo. Cada parte
  // con los kLargoNumero libres que pide FormatoNumero, más "+" e "i". Lo
  // escrito llega a 25 caracteres: dos partes de 12 (una parte no pasa de
  // 12, como "-1.17549e-38" o "-0.000123457") y la "i", o 12, "+", 11 e "i".
  char texto[2 * kLargoNumero + 2];
  char* p = texto;
  if (imag < 0) {
    p = FormatoNumero(p, real);
    p = FormatoNumero(p, imag);
    *p++ = 'i';
  } else if (imag == 0) {
    p = FormatoNumero(p, real);
  } else {
    // imag > 0 o NaN.
    if (real != 0) {
      p = FormatoNumero(p, real);
      *p++ = '+';
    }
    p = FormatoNumero(p, imag);
    *p++ = 'i';
  }
  Consola::Escribir(texto, static_cast<std::size_t>(p - texto));
}

void CComplejo::IntroducirValores() {
  Consola::NuevaLinea();
  Consola::Escribir("Introduzca la parte real: ");
  LeerNumero(Consola::Estandar(), real);
  Consola::NuevaLinea();
  Consola::Escribir("Introduzca la parte imaginaria: ");
  LeerNumero(Consola::Estandar(), imag);
}
