// CMatriz: matriz de CComplejo de dimensiones fijas, con almacenamiento
// propio, su forma de texto, su entrada por consola y su aritmética.
#ifndef CMATRIZ_CMATRIZ_H
#define CMATRIZ_CMATRIZ_H

#include "Complejo.h"

class CMatriz {
 public:
  // Todos los elementos empiezan en 0. Unas dimensiones negativas o que
  // ninguna memoria puede servir terminan el proceso con abort.
  CMatriz(int numFilas, int numColumnas);
  CMatriz(CMatriz& otra);
  ~CMatriz();

  // Copia los elementos si las dimensiones coinciden; si no, avisa en la
  // salida y deja esta matriz como estaba.
  CMatriz& operator=(CMatriz const& otra);

  // Si las dimensiones no valen, avisan en la salida y devuelven una copia
  // del operando izquierdo (suma, resta) o la matriz nula del tamaño del
  // producto.
  CMatriz operator+(CMatriz& otra);
  CMatriz operator-(CMatriz& otra);
  CMatriz operator*(CMatriz& otra);

  void Visualizar();
  void IntroducirValores();

 private:
  using OperacionComplejo = CComplejo (CComplejo::*)(CComplejo const&);

  void Reservar();
  // Suma o resta: una copia de esta matriz con `operacion` aplicada a cada
  // pareja de elementos, o la copia sin más y `aviso` si no casan.
  CMatriz ElementoAElemento(CMatriz& otra, OperacionComplejo operacion,
                            const char* aviso);

  int filas;
  int columnas;
  CComplejo** elementos;
};

#endif
