// La capa de plataforma: lo que el diálogo pide a la consola y que cada
// sistema da a su manera.
#ifndef CMATRIZ_CONSOLA_H
#define CMATRIZ_CONSOLA_H

namespace Consola {

// Se llama al empezar: hace que una salida que ya nadie lee se note como un
// error de escritura y no mate al proceso con una señal.
void Preparar();

// Vacía la salida y espera una tecla, como el "pause" de la consola de
// Windows. Fuera de Windows escribe su propio aviso y solo espera si la
// entrada estándar es un terminal.
void Pausa();

// Vacía la salida estándar y dice si todo lo escrito llegó a su destino.
bool SalidaCorrecta();

}  // namespace Consola

#endif
