// La consola del diálogo: la entrada y la salida estándar por bloques, su
// estado, la pausa y el fin, sobre la costura con el sistema (Sistema.h).
#ifndef CMATRIZ_CONSOLA_H
#define CMATRIZ_CONSOLA_H

#include <cstddef>
#include <memory>
#include <string>

#include "Sistema.h"

namespace Consola {

// La entrada y la salida estándar del diálogo. Lee y escribe por su Sistema
// a bloques, sin la biblioteca de C ni los flujos de C++: un número de un
// gigabyte se lee así a la velocidad de un disco, cada vaciado de la salida
// es una sola escritura, y el programa no paga al arrancar la preparación
// de std::cout y sus configuraciones regionales, que es más que todo el
// diálogo. Sus búferes no están en la pila: main puede correr con una de
// 32 KiB.
//
// Mientras viven, unos Flujos son la consola de Visualizar e
// IntroducirValores (Estandar()). Se destruyen en el orden inverso al de su
// construcción, como las variables locales; otro orden es un error del
// programa, que termina en el acto con un aviso.
class Flujos {
 public:
  static constexpr int kFin = -1;

  // Con el sistema de los Flujos vivos más recientes, si los hay (una
  // prueba o un fuzzer que ejecuta el diálogo entero sobre el suyo); si no,
  // con el del proceso.
  Flujos();
  explicit Flujos(Sistema& sistema);
  // Vacía la salida y devuelve la consola a los Flujos de antes, si había.
  ~Flujos();
  Flujos(const Flujos&) = delete;
  Flujos& operator=(const Flujos&) = delete;

  Sistema& DelSistema() { return sistema_; }

  // La entrada carácter a carácter, como sgetc y snextc de un streambuf: el
  // actual sin consumirlo (kFin al final), y el siguiente tras consumirlo.
  int Actual() {
    return siguiente_ < final_ ? static_cast<unsigned char>(*siguiente_) : Rellenar();
  }
  int Siguiente() {
    if (final_ - siguiente_ > 1) return static_cast<unsigned char>(*++siguiente_);
    return SiguienteDeOtroBloque();
  }

  // El estado de la lectura de números, como el de un istream: fallida (un
  // número que no se pudo leer) o al final. Buena si ni lo uno ni lo otro.
  bool Buena() const { return !fallida_ && !alFinal_; }
  void Fallar() { fallida_ = true; }
  void MarcarFinal() { alFinal_ = true; }

  // Añade el texto a la salida. Perdida la salida, lo que siga se descarta.
  void Escribir(const char* datos, std::size_t cuantos);
  void Escribir(char caracter) {
    if (pendiente_ == salida_ + kSalida) Vaciar();
    *pendiente_++ = caracter;
  }
  // Escribe lo pendiente en la salida; false si la salida está perdida.
  // Sin nada pendiente, como antes de cada lectura tras un fin de línea, no
  // hay nada que hacer.
  bool Vaciar() { return pendiente_ == salida_ ? errorDeEscritura_ == 0 : VaciarPendiente(); }

  // El errno de la lectura que falló, o 0 si ninguna falló.
  int ErrorDeLectura() const { return errorDeLectura_; }
  // El errno de la escritura que perdió la salida, o 0 si no se perdió.
  int ErrorDeEscritura() const { return errorDeEscritura_; }

  // Solo para las pruebas y los fuzzers, que miran el estado por dentro:
  // cuántos bytes ya leídos esperan aún en el búfer (como in_avail), y las
  // dos mitades de Buena().
  std::size_t EnEspera() const { return static_cast<std::size_t>(final_ - siguiente_); }
  bool Fallida() const { return fallida_; }
  bool AlFinal() const { return alFinal_; }

 private:
  static constexpr std::size_t kEntrada = std::size_t{1} << 16;
  static constexpr std::size_t kSalida = std::size_t{1} << 12;

  char* TomarBufer();
  int Rellenar();
  int SiguienteDeOtroBloque();
  bool VaciarPendiente();

  Sistema& sistema_;
  Flujos* anteriores_;
  std::unique_ptr<char[]> propio_;  // el búfer, si no es el del programa
  char* const entrada_;  // la entrada y, tras ella, la salida
  char* const salida_;
  char* siguiente_;
  char* final_;
  char* pendiente_;
  bool terminada_ = false;
  bool fallida_ = false;
  bool alFinal_ = false;
  int errorDeLectura_ = 0;
  int errorDeEscritura_ = 0;
};

// Los Flujos vivos más recientes: la consola del diálogo. Visualizar e
// IntroducirValores no reciben flujo, como no lo reciben quienes escriben en
// std::cout: este es el único dato global del programa, y hace lo que haría
// std::cout. Sin ningunos vivos, el programa termina en el acto
// (std::abort) con un aviso: es un error del programa.
Flujos& Estandar();

// Escribe el texto en la salida estándar, sin fin de línea.
void Escribir(const char* texto, std::size_t cuantos);
template <std::size_t N>
void Escribir(const char (&literal)[N]) {
  Escribir(literal, N - 1);
}
void Escribir(char caracter);

// El fin de línea del diálogo: un LF y el vaciado de la salida estándar,
// como std::endl.
void NuevaLinea();

// Vacía la salida y espera una tecla, como el "pause" de la consola de
// Windows. Donde el sistema no tiene su propia pausa escribe su aviso y solo
// espera si la entrada estándar es un terminal y la salida se puede
// escribir.
void Pausa();

// El fin del diálogo: la pausa y el estado de salida. Si la lectura de la
// entrada falló o la salida se perdió, no hay pausa (nadie podría pulsar la
// tecla, o nadie vería el aviso), se dice en la salida de errores (salvo un
// tubo que su lector cerró: se fue a propósito) y el estado es 1.
int Terminar(Flujos& flujos);

// Los avisos de una lectura o una escritura fallidas, en una línea:
// "cmatriz: no se pudo leer la entrada: es un directorio (EISDIR)\n".
std::string AvisoDeLectura(int error);
std::string AvisoDeEscritura(int error);

}  // namespace Consola

#endif
