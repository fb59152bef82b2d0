// CComplejo: un número complejo de dos float, con su aritmética, su forma de
// texto y su entrada por consola.
#ifndef CMATRIZ_COMPLEJO_H
#define CMATRIZ_COMPLEJO_H

class CComplejo {
 public:
  CComplejo();
  CComplejo(float parteReal, float parteImag);
  CComplejo(CComplejo const& otro);
  ~CComplejo();

  CComplejo& operator=(CComplejo const& otro);

  void AsignarReal(float parteReal);
  void AsignarImag(float parteImag);

  CComplejo operator+(CComplejo const& otro);
  CComplejo operator-(CComplejo const& otro);
  CComplejo operator*(CComplejo const& otro);

  // Escribe el número en la salida estándar, sin fin de línea: 3-2i, 2i, -0.
  void Visualizar();
  // Pide la parte real y la imaginaria y las lee de la entrada estándar.
  void IntroducirValores();

 private:
  float real;
  float imag;
};

#endif
