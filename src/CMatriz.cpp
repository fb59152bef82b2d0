#include "CMatriz.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "Consola.h"

namespace {

// Un índice, que no es negativo, cifra a cifra: en decimal y sin
// configuración regional que agrupe cifras.
void EscribirIndice(Consola::Flujos& salida, int indice) {
  if (indice >= 10) EscribirIndice(salida, indice / 10);
  salida.Escribir(static_cast<char>('0' + indice % 10));
}

// Pieza a pieza en los Flujos de la consola, que ya juntan la salida: los
// caracteres sueltos son su escritura en línea.
void EscribirCabecera(int i, int j) {
  Consola::Flujos& salida = Consola::Estandar();
  static constexpr char kAntes[] = "Introduzca el elemento (";
  salida.Escribir(kAntes, sizeof kAntes - 1);
  EscribirIndice(salida, i);
  salida.Escribir(',');
  salida.Escribir(' ');
  EscribirIndice(salida, j);
  salida.Escribir(')');
  salida.Escribir(' ');
}

// El aviso de unas dimensiones que no sirven: en una línea nueva, sin fin de
// línea tras él.
void Aviso(const char* texto) {
  Consola::NuevaLinea();
  Consola::Escribir(texto, std::strlen(texto));
}

// Un arreglo de n elementos. Un fallo de memoria no tiene arreglo aquí: se
// termina en el acto, sin mensaje propio, como terminaría una excepción que
// nadie atrapa. Un tamaño negativo, o que no cabe en las direcciones (en 32
// bits new lanzaría bad_array_new_length), es un fallo más.
template <class T>
T* Reserva(int n) {
  if (n < 0 || static_cast<std::size_t>(n) >
                   std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T))
    std::abort();
  T* arreglo = new (std::nothrow) T[static_cast<std::size_t>(n)];
  if (arreglo == nullptr) std::abort();
  return arreglo;
}

}  // namespace

CMatriz::CMatriz(int numFilas, int numColumnas)
    : filas(numFilas), columnas(numColumnas), elementos(nullptr) {
  Reservar();
}

CMatriz::CMatriz(CMatriz& otra)
    : filas(otra.filas), columnas(otra.columnas), elementos(nullptr) {
  Reservar();
  for (int i = 0; i < filas; ++i)
    for (int j = 0; j < columnas; ++j) elementos[i][j] = otra.elementos[i][j];
}

CMatriz::~CMatriz() {
  for (int i = 0; i < filas; ++i) delete[] elementos[i];
  delete[] elementos;
}

void CMatriz::Reservar() {
  elementos = Reserva<CComplejo*>(filas);
  for (int i = 0; i < filas; ++i) elementos[i] = Reserva<CComplejo>(columnas);
}

CMatriz& CMatriz::operator=(CMatriz const& otra) {
  if (filas == otra.filas && columnas == otra.columnas) {
    for (int i = 0; i < filas; ++i)
      for (int j = 0; j < columnas; ++j)
        elementos[i][j] = otra.elementos[i][j];
  } else {
    Aviso("No se pueden igualar matrices de dimensiones distintas");
  }
  return *this;
}

CMatriz CMatriz::operator+(CMatriz& otra) {
  return ElementoAElemento(otra, &CComplejo::operator+,
                           "No se pueden sumar las matrices");
}

CMatriz CMatriz::operator-(CMatriz& otra) {
  return ElementoAElemento(otra, &CComplejo::operator-,
                           "No se pueden restar las matrices");
}

CMatriz CMatriz::ElementoAElemento(CMatriz& otra, OperacionComplejo operacion,
                                   const char* aviso) {
  CMatriz resultado(*this);
  if (filas == otra.filas && columnas == otra.columnas) {
    for (int i = 0; i < otra.filas; ++i)
      for (int j = 0; j < otra.columnas; ++j)
        resultado.elementos[i][j] =
            (elementos[i][j].*operacion)(otra.elementos[i][j]);
  } else {
    Aviso(aviso);
  }
  return resultado;
}

CMatriz CMatriz::operator*(CMatriz& otra) {
  CMatriz resultado(filas, otra.columnas);
  if (columnas == otra.filas) {
    for (int i = 0; i < filas; ++i) {
      for (int j = 0; j < otra.columnas; ++j) {
        resultado.elementos[i][j] = CComplejo(0, 0);
        // Cada producto y cada suma parcial se guardan como float, en orden
        // creciente de k.
        for (int k = 0; k < columnas; ++k) {
          CComplejo producto = elementos[i][k] * otra.elementos[k][j];
          resultado.elementos[i][j] = resultado.elementos[i][j] + producto;
        }
      }
    }
  } else {
    Aviso("No se pueden multiplicar las matrices");
  }
  return resultado;
}

void CMatriz::Visualizar() {
  Consola::NuevaLinea();
  for (int i = 0; i < filas; ++i) {
    Consola::NuevaLinea();
    for (int j = 0; j < columnas; ++j) {
      elementos[i][j].Visualizar();
      Consola::Escribir('\t');
    }
  }
}

void CMatriz::IntroducirValores() {
  Consola::NuevaLinea();
  Consola::Escribir("Introduzca los elementos de la matriz: ");
  Consola::NuevaLinea();
  for (int i = 0; i < filas; ++i) {
    for (int j = 0; j < columnas; ++j) {
      EscribirCabecera(i, j);
      Consola::NuevaLinea();
      elementos[i][j].IntroducirValores();
    }
    Consola::NuevaLinea();
  }
}
