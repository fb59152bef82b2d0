// La capa de plataforma: lo que el diálogo pide a la consola y que cada
// sistema da a su manera.
#ifndef CMATRIZ_CONSOLA_H
#define CMATRIZ_CONSOLA_H

#include <cstddef>
#include <string>

namespace Consola {

// Los dos extremos de la consola: de dónde lee Flujos y adónde escribe, con
// llamadas sencillas, como las de Plataforma.h (sin reintentos; -1 con el
// motivo en errno). Los de siempre son la entrada y la salida estándar del
// sistema; las pruebas ponen los suyos.
class Extremos {
 public:
  virtual ~Extremos() = default;
  // Hasta `cuantos` bytes: cuántos leyó, 0 al final o -1 (EINTR y EAGAIN
  // incluidos).
  virtual int Leer(char* destino, int cuantos);
  // Espera a que se pueda leer, tras un EAGAIN; false si no se puede.
  virtual bool EsperarEntrada();
  // Hasta `cuantos` bytes de la salida: cuántos escribió o -1.
  virtual int Escribir(const char* datos, int cuantos);
};

// La entrada y la salida estándar del diálogo. Mientras vive, es la consola
// de Visualizar e IntroducirValores (Estandar()). Lee y escribe sus
// extremos por bloques, sin la biblioteca de C ni los flujos de C++: un
// número de un gigabyte se lee así a la velocidad de un disco, cada vaciado
// de la salida es una sola escritura, y el programa no paga al arrancar la
// preparación de std::cout y sus configuraciones regionales, que es más que
// todo el diálogo. Una salida que ya nadie lee se nota como un error de
// escritura y no mata al proceso con una señal.
class Flujos {
 public:
  static constexpr int kFin = -1;

  // Con la entrada y la salida estándar del sistema.
  Flujos();
  explicit Flujos(Extremos& extremos);
  // Vacía la salida y devuelve la consola a los Flujos de antes, si había.
  ~Flujos();
  Flujos(const Flujos&) = delete;
  Flujos& operator=(const Flujos&) = delete;

  // La entrada carácter a carácter, como sgetc y snextc de un streambuf: el
  // actual sin consumirlo (kFin al final), y el siguiente tras consumirlo.
  int Actual() {
    return siguiente_ < final_ ? static_cast<unsigned char>(*siguiente_) : Rellenar();
  }
  int Siguiente() {
    if (final_ - siguiente_ > 1) return static_cast<unsigned char>(*++siguiente_);
    return SiguienteDeOtroBloque();
  }

  // Cuántos bytes ya leídos esperan aún en el búfer, como in_avail.
  std::size_t EnEspera() const { return static_cast<std::size_t>(final_ - siguiente_); }

  // El estado de la lectura de números, como el de un istream: fallida (un
  // número que no se pudo leer) o al final. Buena si ni lo uno ni lo otro.
  bool Buena() const { return !fallida_ && !alFinal_; }
  bool Fallida() const { return fallida_; }
  bool AlFinal() const { return alFinal_; }
  void Fallar() { fallida_ = true; }
  void MarcarFinal() { alFinal_ = true; }

  // Añade el texto a la salida. Perdida la salida, lo que siga se descarta.
  void Escribir(const char* datos, std::size_t cuantos);
  void Escribir(char caracter) {
    if (pendiente_ == salida_ + sizeof salida_) Vaciar();
    *pendiente_++ = caracter;
  }
  // Escribe lo pendiente en la salida; false si la salida está perdida.
  // Sin nada pendiente, como antes de cada lectura tras un fin de línea, no
  // hay nada que hacer.
  bool Vaciar() { return pendiente_ == salida_ ? !perdida_ : VaciarPendiente(); }

  // El errno de la lectura que falló, o 0 si ninguna falló.
  int ErrorDeLectura() const { return errorDeLectura_; }

 private:
  int Rellenar();
  int SiguienteDeOtroBloque();
  bool VaciarPendiente();

  Extremos& extremos_;
  Flujos* anteriores_;
  char* siguiente_;
  char* final_;
  char* pendiente_;
  bool terminada_ = false;
  bool perdida_ = false;
  bool fallida_ = false;
  bool alFinal_ = false;
  int errorDeLectura_ = 0;
  char entrada_[1 << 16];
  char salida_[1 << 12];
};

// Los Flujos vivos más recientes: la consola del diálogo. Sin ninguno vivo,
// el programa termina en el acto (std::abort): es un error del programa.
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
// Windows. Fuera de Windows escribe su propio aviso y solo espera si la
// entrada estándar es un terminal y la salida se puede escribir.
void Pausa();

// Vacía la salida estándar y dice si todo lo escrito llegó a su destino.
bool SalidaCorrecta();

// El fin del diálogo: la pausa y el estado de salida. Si la lectura de la
// entrada falló, no hay pausa (nadie podría pulsar la tecla), se dice en la
// salida de errores y el estado es 1, como con la salida perdida.
int Terminar(Flujos& flujos);

// El aviso de una lectura fallida, en una línea: "cmatriz: no se pudo leer
// la entrada: es un directorio (EISDIR)\n".
std::string AvisoDeLectura(int error);

}  // namespace Consola

#endif
