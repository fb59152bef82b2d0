// Lo que la capa de consola pide a cada sistema; cada uno lo da en su
// carpeta: src/unix/ para POSIX, src/win/ para Windows. Son llamadas
// sencillas, sin reintentos: los reintentos, las esperas y qué hacer con
// cada error están en src/Consola.cpp, iguales en todos los sistemas.
#ifndef CMATRIZ_PLATAFORMA_H
#define CMATRIZ_PLATAFORMA_H

namespace Consola {
namespace Plataforma {

// Prepara la salida para que una salida que ya nadie lee se note como un
// error de escritura y no mate al proceso.
void PrepararSalida();

// Una lectura de la entrada estándar de hasta `cuantos` bytes: cuántos leyó,
// 0 al final de la entrada o -1 con el motivo en errno (EINTR y EAGAIN
// incluidos).
int LeerEntrada(char* destino, int cuantos);

// Espera a que la entrada estándar se pueda leer, tras un EAGAIN; false con
// el motivo en errno si no se puede esperar.
bool EsperarEntrada();

// Una escritura de hasta `cuantos` bytes en el descriptor (1, la salida
// estándar; 2, la de errores): cuántos escribió o -1 con el motivo en errno.
// En Windows el descriptor está en modo texto: cada LF sale como CR LF.
int Escribir(int descriptor, const char* datos, int cuantos);

// Mientras vive, la x87 de un x86 de 32 bits redondea a 53 bits, los de un
// double; en las demás máquinas no hace nada. Allí el from_chars de la
// biblioteca de C++ (la de MinGW y la de 32 bits de Debian) multiplica en la
// x87 y, con su precisión de 64 bits, redondea dos veces algunos textos:
// con 53 da los bits de x86-64. Cada conversión con from_chars va dentro de
// una de estas (en x86 de 32 bits, definidas en Precision.cpp de cada
// sistema; en las demás máquinas, vacías y en línea).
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

}  // namespace Plataforma
}  // namespace Consola

#endif
