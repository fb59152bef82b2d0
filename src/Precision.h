// La precisión de la x87 mientras el lector convierte un número.
#ifndef CMATRIZ_PRECISION_H
#define CMATRIZ_PRECISION_H

// Mientras vive, la x87 de un x86 de 32 bits redondea a 53 bits, los de un
// double; en las demás máquinas no hace nada. Allí el from_chars de la
// biblioteca de C++ (la de MinGW y la de 32 bits de Debian) multiplica en la
// x87 y, con su precisión de 64 bits, redondea dos veces algunos textos:
// con 53 da los bits de x86-64. Cada conversión con from_chars va dentro de
// una de estas (en x86 de 32 bits, definidas en Precision.cpp de cada
// sistema, porque cada uno tiene su manera de tocar la palabra de control;
// en las demás máquinas, vacías y en línea).
class PrecisionDoble {
 public:
#if defined(__i386__) || defined(_M_IX86)
  PrecisionDoble();
  ~PrecisionDoble();
#else
  PrecisionDoble() {}
  ~PrecisionDoble() {}
#endif
  PrecisionDoble(const PrecisionDoble&) = delete;
  PrecisionDoble& operator=(const PrecisionDoble&) = delete;

#if defined(__i386__) || defined(_M_IX86)
 private:
  unsigned anterior_;
#endif
};

#endif
