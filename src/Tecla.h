// La gramática de una tecla: cuáles de los bytes que envía un terminal forman
// la tecla pulsada, y cuáles son ya de lo que venga detrás. Sin terminal ni
// señales: lee de una fuente de bytes que le da el siguiente o ninguno, a
// tiempo o no. La espera de la pausa (src/unix/Espera) le da los del
// terminal; las pruebas, los de una tabla con sus horas de llegada.
#ifndef CMATRIZ_TECLA_H
#define CMATRIZ_TECLA_H

namespace Consola {

// Cuánto se espera el byte siguiente de una tecla.
enum class Plazo {
  Ninguno,  // sin límite: el primero
  Demora,   // la demora de escape desde el anterior: el resto de una tecla que llega por partes
  Cero,     // nada: solo si ya espera, llegado con el anterior, como en la respuesta de un terminal
};

// De dónde lee la tecla sus bytes, de uno en uno.
class Bytes {
 public:
  // El byte siguiente, si llega dentro de `plazo`; false si no llega, o si la
  // espera acaba por otra cosa (una señal). Entonces la tecla es lo leído.
  virtual bool Siguiente(unsigned char& byte, Plazo plazo) = 0;

 protected:
  ~Bytes() = default;
};

// Lee de `bytes` una tecla entera, y nada de lo que venga detrás, y dice
// cuántos bytes leyó (0 si no llegó ninguno). Una tecla es un byte, un
// carácter UTF-8 si el terminal lo es (`utf8`; si no, cada byte), o una
// secuencia de escape.
int LeerTecla(Bytes& bytes, bool utf8);

}  // namespace Consola

#endif
