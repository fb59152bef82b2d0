// La capa de plataforma: lo que el diálogo pide a la consola y que cada
// sistema da a su manera.
#ifndef CMATRIZ_CONSOLA_H
#define CMATRIZ_CONSOLA_H

#include <streambuf>

namespace Consola {

// Mientras vive, std::cin lee la entrada estándar por bloques y directamente
// del descriptor, no carácter a carácter a través de la biblioteca de C: un
// número de un gigabyte se lee así a la velocidad de un disco. La salida no
// cambia. Además una salida que ya nadie lee se nota como un error de
// escritura y no mata al proceso con una señal.
class Flujos : private std::streambuf {
 public:
  Flujos();
  ~Flujos() override;
  Flujos(const Flujos&) = delete;
  Flujos& operator=(const Flujos&) = delete;

 private:
  int_type underflow() override;

  char bufer_[1 << 16];
  std::streambuf* anterior_;
  bool terminada_ = false;
};

// Vacía la salida y espera una tecla, como el "pause" de la consola de
// Windows. Fuera de Windows escribe su propio aviso y solo espera si la
// entrada estándar es un terminal y la salida se puede escribir.
void Pausa();

// Vacía la salida estándar y dice si todo lo escrito llegó a su destino.
bool SalidaCorrecta();

}  // namespace Consola

#endif
