// La capa de plataforma: lo que el diálogo pide a la consola y que cada
// sistema da a su manera.
#ifndef CMATRIZ_CONSOLA_H
#define CMATRIZ_CONSOLA_H

#include <cstddef>
#include <streambuf>
#include <string>

namespace Consola {

// Mientras vive, std::cin y std::cout leen y escriben directamente en sus
// descriptores, por bloques, sin pasar por la biblioteca de C: un número de
// un gigabyte se lee así a la velocidad de un disco, y cada vaciado de la
// salida es una sola escritura. Una salida que ya nadie lee se nota como un
// error de escritura y no mata al proceso con una señal.
class Flujos : private std::streambuf {
 public:
  Flujos();
  ~Flujos() override;
  Flujos(const Flujos&) = delete;
  Flujos& operator=(const Flujos&) = delete;

  // El errno de la lectura que falló, o 0 si ninguna falló.
  int ErrorDeLectura() const { return errorDeLectura_; }

 private:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* datos, std::streamsize n) override;
  int sync() override;
  bool Vaciar();

  char bufer_[1 << 16];
  char salida_[1 << 12];
  std::streambuf* anteriorEntrada_;
  std::streambuf* anteriorSalida_;
  bool terminada_ = false;
  bool perdida_ = false;
  int errorDeLectura_ = 0;
};

// Escribe el texto en la salida estándar, como std::cout.write pero sin el
// trabajo de un flujo con formato, que el diálogo no usa: solo escribe
// textos ya hechos. Un flujo fallido no escribe nada, como std::cout.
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
// Windows. Fuera de Windows escribe su propio aviso y solo espera si la
// entrada estándar es un terminal y la salida se puede escribir.
void Pausa();

// Vacía la salida estándar y dice si todo lo escrito llegó a su destino.
bool SalidaCorrecta();

// El fin del diálogo: la pausa y el estado de salida. Si la lectura de la
// entrada falló, no hay pausa (nadie podría pulsar la tecla), se dice en la
// salida de errores y el estado es 1, como con la salida perdida.
int Terminar(const Flujos& flujos);

// El aviso de una lectura fallida, en una línea: "cmatriz: no se pudo leer
// la entrada: es un directorio (EISDIR)\n".
std::string AvisoDeLectura(int error);

}  // namespace Consola

#endif
