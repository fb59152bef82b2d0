// La espera de la pausa ante un terminal de POSIX: una tecla, sin eco ni
// Intro, con el terminal devuelto como estaba pase lo que pase.
#ifndef CMATRIZ_UNIX_TECLA_H
#define CMATRIZ_UNIX_TECLA_H

namespace Consola {
namespace Unix {

// Pone el terminal en modo crudo, espera una tecla y la lee entera (un
// byte, un carácter UTF-8, o una secuencia de escape cuyos bytes ya
// esperan), sin leer nada de lo que venga después, y devuelve el terminal
// como estaba.
//
// Una señal que termina el programa devuelve antes el terminal y después lo
// termina como lo habría hecho; una de control de trabajos (Ctrl-Z desde
// fuera, kill -TSTP, SIGTTIN, SIGTTOU) lo devuelve, detiene el programa y,
// al seguir (SIGCONT), vuelve al modo crudo y a esperar. Una señal heredada
// ignorada sigue ignorada. Si no puede poner el terminal en su modo, no
// espera: una espera a ciegas, con el eco y la línea de siempre, no sería
// la de una tecla.
void EsperarTecla(int terminal);

}  // namespace Unix
}  // namespace Consola

#endif
