#include "Complejo.h"

#include <iostream>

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

CComplejo CComplejo::operator+(CComplejo const& otro) {
  return CComplejo(real + otro.real, imag + otro.imag);
}

CComplejo CComplejo::operator-(CComplejo const& otro) {
  return CComplejo(real - otro.real, imag - otro.imag);
}

CComplejo CComplejo::operator*(CComplejo const& otro) {
  // Con 64 bits de mantisa los productos de dos float son exactos y cada
  // componente se redondea una sola vez antes de guardarse como float; así
  // (1e30, 1e30)² da (0, inf) y no (nan, inf).
  using Extendido = long double;
  const Extendido a = real, b = imag, c = otro.real, d = otro.imag;
  return CComplejo(static_cast<float>(a * c - b * d),
                   static_cast<float>(a * d + b * c));
}

void CComplejo::Visualizar() {
  // Todo el texto de una vez: una sola escritura en el flujo.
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
  std::cout.write(texto, p - texto);
}

void CComplejo::IntroducirValores() {
  std::cout << std::endl << "Introduzca la parte real: ";
  LeerNumero(std::cin, real);
  std::cout << std::endl << "Introduzca la parte imaginaria: ";
  LeerNumero(std::cin, imag);
}
