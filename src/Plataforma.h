// Lo que la capa de consola pide a cada sistema; cada uno lo da en su
// carpeta: src/unix/ para POSIX, src/win/ para Windows.
#ifndef CMATRIZ_PLATAFORMA_H
#define CMATRIZ_PLATAFORMA_H

namespace Consola {
namespace Plataforma {

// Prepara la salida para que una salida que ya nadie lee se note como un
// error de escritura y no mate al proceso.
void PrepararSalida();

// Lee de la entrada estándar hasta `cuantos` bytes; devuelve cuántos leyó,
// 0 al final de la entrada o un número negativo si falló.
int LeerEntrada(char* destino, int cuantos);

}  // namespace Plataforma
}  // namespace Consola

#endif
