// La espera de la pausa ante un terminal de POSIX: una tecla, sin eco ni
// Intro, con el terminal devuelto como estaba pase lo que pase. Cuáles de
// los bytes forman la tecla lo dice su gramática (Tecla.h); aquí están el
// modo del terminal, las señales y la espera de cada byte.
#ifndef CMATRIZ_UNIX_ESPERA_H
#define CMATRIZ_UNIX_ESPERA_H

#include <chrono>

namespace Consola {
namespace Unix {

// Cuánto se espera cada byte de una tecla que llega por partes (ESC y, más
// tarde, "[A"), y por tanto lo que tarda en terminar la pausa un Esc solo:
// medio segundo, el keyseq-timeout de readline, que quien usa bash ya
// conoce. Basta para un enlace remoto lento y no se nota tras un Esc.
constexpr std::chrono::milliseconds kDemoraDeEscape{500};

// Pone el terminal en su modo (sin línea ni eco), espera una tecla y la lee
// entera, sin leer nada de lo que venga después, y devuelve el terminal como
// estaba. Cada byte de la tecla tras el primero se espera como mucho
// `demora`.
//
// Una señal que termina el programa devuelve antes el terminal y las
// acciones de antes, y después llega otra vez, con su siginfo, a lo que el
// programa tenía para ella: lo termina como lo habría terminado sin la
// espera, o la atiende su manejador. Una de control de trabajos (kill
// -TSTP, SIGTTIN, SIGTTOU) lo devuelve y detiene el programa. Tras seguir
// (SIGCONT), se haya detenido como se haya detenido, vuelve a su modo y a
// esperar; en segundo plano, eso lo detiene otra vez (SIGTTOU). Una señal
// ignorada o bloqueada al empezar sigue así. Si no puede poner el terminal
// en su modo, no espera: una espera a ciegas, con el eco y la línea de
// siempre, no sería la de una tecla.
void EsperarTecla(int terminal, std::chrono::milliseconds demora = kDemoraDeEscape);

}  // namespace Unix
}  // namespace Consola

#endif
