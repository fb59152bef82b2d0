// La costura entre la consola y el sistema: lo que la consola pide al
// sistema operativo (leer la entrada, escribir la salida, esperar a una y a
// otra, saber si hay un terminal, esperar la tecla). Cada sistema la da en
// su carpeta (src/unix/SistemaPosix, src/win/SistemaWindows); las pruebas y
// los fuzzers ponen la suya (tests/SistemaDePrueba). Son llamadas sencillas,
// sin reintentos: los reintentos, las esperas y qué hacer con cada error
// están en src/Consola.cpp, iguales en todos los sistemas.
//
// No pasa por aquí lo demás que el programa hace con el sistema, que se
// prueba con el de verdad: la palabra de control de la x87 mientras se
// convierte un número (Precision.h, con una fuente por sistema) y, en POSIX,
// el modo del terminal y las señales de la pausa (src/unix/Espera, detrás de
// EsperarTecla).
#ifndef CMATRIZ_SISTEMA_H
#define CMATRIZ_SISTEMA_H

namespace Consola {

// Adónde se escribe: la salida estándar o la de errores.
enum class Canal { Salida, Errores };

class Sistema {
 public:

  // Una lectura de la entrada estándar de hasta `cuantos` bytes: cuántos
  // leyó, 0 al final de la entrada o sin entrada (el descriptor 0 cerrado:
  // como una vacía), o -1 con el motivo en errno (EINTR y EAGAIN incluidos;
  // EBADF, una entrada abierta que no se puede leer).
  virtual int Leer(char* destino, int cuantos) = 0;
  // Espera a que la entrada se pueda leer, tras un EAGAIN; false con el
  // motivo en errno si no se puede esperar.
  virtual bool EsperarEntrada() = 0;

  // Una escritura de hasta `cuantos` bytes: cuántos escribió o -1 con el
  // motivo en errno (EINTR y EAGAIN incluidos). En Windows el descriptor
  // está en modo texto: cada LF sale como CR LF.
  virtual int Escribir(Canal canal, const char* datos, int cuantos) = 0;
  // Espera a que se pueda escribir en `canal`, tras un EAGAIN; false con el
  // motivo en errno si no se puede esperar.
  virtual bool EsperarSalida(Canal canal) = 0;

  // Si la entrada estándar es un terminal: solo ante uno hay quien pulse la
  // tecla de la pausa.
  virtual bool EntradaEsTerminal() = 0;
  // La espera de la pausa: una tecla, y nada de lo que venga después.
  virtual void EsperarTecla() = 0;
  // Si EsperarTecla es la pausa entera del sistema, con su propio aviso (la
  // orden "pause" de Windows), y no solo la espera.
  virtual bool PausaPropia() = 0;

 protected:
  // Nadie destruye un sistema por este tipo: el del proceso vive lo que el
  // proceso, sin nada que destruir al salir.
  ~Sistema() = default;
};

// El sistema del proceso: su entrada, su salida y su terminal de verdad. La
// primera vez prepara el proceso: una salida que ya nadie lee, o que pasa
// del tamaño permitido, se nota como un error de escritura y no mata al
// proceso con una señal.
Sistema& SistemaDelProceso();

}  // namespace Consola

#endif
