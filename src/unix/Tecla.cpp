#include "Tecla.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>

namespace Consola {
namespace Unix {

namespace {

// ---- La tabla de las señales ----

// Lo que hace la espera con cada señal que atiende.
enum class Clase : unsigned char {
  Termina,  // devuelve el terminal y termina el programa como lo haría
  Fallo,    // lo mismo, en el acto: el procesador la lanza en la instrucción que falla
  Detiene,  // devuelve el terminal y detiene el programa, como lo haría
  Sigue,    // SIGCONT: vuelve a su modo
};

struct Atendida {
  int senal;
  Clase clase;
};

// Todas las señales que se pueden atender y cuya acción por omisión termina
// o detiene el programa, en cada sistema para el que se compila (las que solo
// tienen algunos, con su #ifdef); las de tiempo real (de SIGRTMIN a
// SIGRTMAX), que terminan, se añaden al preparar la espera. Las demás se
// ignoran por omisión (SIGCHLD, SIGURG, SIGWINCH) o no se pueden atender
// (SIGKILL, SIGSTOP). La lista está solo aquí.
constexpr Atendida kTabla[] = {
    {SIGHUP, Clase::Termina},   {SIGINT, Clase::Termina},   {SIGQUIT, Clase::Termina},
    {SIGABRT, Clase::Termina},  {SIGUSR1, Clase::Termina},  {SIGUSR2, Clase::Termina},
    {SIGPIPE, Clase::Termina},  {SIGALRM, Clase::Termina},  {SIGTERM, Clase::Termina},
    {SIGXCPU, Clase::Termina},  {SIGXFSZ, Clase::Termina},  {SIGVTALRM, Clase::Termina},
    {SIGPROF, Clase::Termina},
#ifdef SIGSTKFLT
    {SIGSTKFLT, Clase::Termina},
#endif
// En Linux, la misma que SIGIO; donde no hay SIGPOLL, SIGIO se ignora.
#ifdef SIGPOLL
    {SIGPOLL, Clase::Termina},
#endif
#ifdef SIGPWR
    {SIGPWR, Clase::Termina},
#endif
#ifdef SIGLOST
    {SIGLOST, Clase::Termina},
#endif
// mips y los BSD.
#ifdef SIGEMT
    {SIGEMT, Clase::Termina},
#endif
    {SIGILL, Clase::Fallo},     {SIGTRAP, Clase::Fallo},    {SIGBUS, Clase::Fallo},
    {SIGFPE, Clase::Fallo},     {SIGSEGV, Clase::Fallo},    {SIGSYS, Clase::Fallo},
    {SIGTSTP, Clase::Detiene},  {SIGTTIN, Clase::Detiene},  {SIGTTOU, Clase::Detiene},
    {SIGCONT, Clase::Sigue},
};

#ifdef NSIG
constexpr int kSenales = NSIG;
#else
constexpr int kSenales = 129;
#endif

// Todo lo de la espera, fuera de cualquier pila (son decenas de acciones) y
// donde lo leen los manejadores, que solo lo leen: se escribe antes de
// ponerlos.
struct Estado {
  int terminal;
  termios original;
  termios cruda;
  bool crudo;        // si el terminal está en el modo de la espera
  int terminaPor;    // la señal que termina la espera, si alguna
  bool propia[kSenales];  // si la espera puso su manejador
  Clase clase[kSenales];
  struct sigaction anterior[kSenales];
  struct sigaction anotar;
  // Las señales que se anotan, bloqueadas fuera de ppoll; la máscara de
  // antes de la espera (la de dentro de ppoll), la de fuera, y la de las
  // llamadas al terminal (ConTrabajos).
  sigset_t anotables, previa, cerrada, conTrabajos;
  // Lo único que escriben los manejadores: un volatile sig_atomic_t es lo
  // único que un manejador puede escribir con efecto definido.
  volatile std::sig_atomic_t anotada[kSenales];
};
Estado estado;

// ---- Los manejadores ----

// Las que se atienden fuera del manejador solo se anotan. Están bloqueadas
// salvo dentro de ppoll: llegan ahí, ppoll vuelve con EINTR y la espera hace
// lo que pidan (Atender) antes de esperar otra vez.
extern "C" void Anotar(int senal) { estado.anotada[senal] = 1; }

// Devuelve el terminal como estaba. TCSANOW y no TCSAFLUSH: lo que quede
// tecleado (el resto de un pegado, la tecla que esperaba cuando llegó una
// señal) es de quien lea después. Con SIGTTOU bloqueada (siempre, salvo en
// ConTrabajos) también en segundo plano, sin que eso detenga al programa.
// Solo usa llamadas seguras en un manejador.
void Devolver() {
  while (tcsetattr(estado.terminal, TCSANOW, &estado.original) != 0 && errno == EINTR) {
  }
}

// Un fallo no espera: al volver del manejador, el procesador ejecutaría otra
// vez la instrucción que falla. Con solo llamadas seguras en un manejador,
// devuelve el terminal, pone la acción de antes y vuelve a lanzar la señal,
// que queda pendiente mientras dura el manejador y al volver hace lo que
// hacía antes de la espera: la de omisión termina el programa. Lo mismo si
// la señal viene de kill, que por eso gana a las que solo se anotan.
extern "C" void Fallar(int senal) {
  const int error = errno;
  Devolver();
  sigaction(senal, &estado.anterior[senal], nullptr);
  raise(senal);
  errno = error;
}

// ---- La preparación y el final ----

// Con las señales que se anotan aún bloqueadas, ninguna se pierde entre
// devolver el terminal y devolver sus acciones: la que llegue queda
// pendiente y, al desbloquearse, hace lo que hacía antes de la espera. La
// que la terminó se envía otra vez y hace lo mismo: con kill y no con raise,
// porque con la cola de las señales en espera llena (RLIMIT_SIGPENDING, la
// del usuario) raise (tgkill) de una de tiempo real da EAGAIN y la pierde;
// kill la deja pendiente igual, sin su siginfo, como a un programa sin la
// espera. El programa tiene un solo hilo: le llega a este.
void Terminar() {
  if (estado.crudo) Devolver();
  estado.crudo = false;
  for (int s = 1; s < kSenales; ++s)
    if (estado.propia[s]) sigaction(s, &estado.anterior[s], nullptr);
  if (estado.terminaPor != 0) kill(getpid(), estado.terminaPor);
  sigprocmask(SIG_SETMASK, &estado.previa, nullptr);
}

// Pone los manejadores con todas las señales bloqueadas: ninguna llega con
// unas acciones cambiadas y otras no. Una señal ignorada o bloqueada al
// empezar (como SIGHUP bajo nohup) sigue así.
bool Preparar(int terminal, const termios& original) {
  estado.terminal = terminal;
  estado.original = original;
  estado.crudo = false;
  estado.terminaPor = 0;
  for (int s = 0; s < kSenales; ++s) {
    estado.propia[s] = false;
    estado.anotada[s] = 0;
  }
  sigset_t todas;
  sigfillset(&todas);
  if (sigprocmask(SIG_BLOCK, &todas, &estado.previa) != 0) return false;

  sigemptyset(&estado.anotables);
  const auto elegir = [](int s, Clase c) {
    if (s <= 0 || s >= kSenales || estado.propia[s]) return;
    // Las que la biblioteca de C se reserva no se pueden atender.
    if (sigaction(s, nullptr, &estado.anterior[s]) != 0) return;
    if (estado.anterior[s].sa_handler == SIG_IGN || sigismember(&estado.previa, s) == 1) return;
    estado.propia[s] = true;
    estado.clase[s] = c;
    if (c != Clase::Fallo) sigaddset(&estado.anotables, s);
  };
  for (const Atendida& a : kTabla) elegir(a.senal, a.clase);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) elegir(s, Clase::Termina);

  estado.anotar = {};
  estado.anotar.sa_handler = Anotar;
  sigemptyset(&estado.anotar.sa_mask);
  struct sigaction fallar {};
  fallar.sa_handler = Fallar;
  sigfillset(&fallar.sa_mask);
  bool puestas = true;
  for (int s = 1; s < kSenales && puestas; ++s) {
    if (!estado.propia[s]) continue;
    puestas = sigaction(s, estado.clase[s] == Clase::Fallo ? &fallar : &estado.anotar,
                        nullptr) == 0;
    estado.propia[s] = puestas;
  }

  // Las de los fallos nunca se bloquean: un fallo con su señal bloqueada
  // termina el programa sin pasar por su manejador.
  estado.cerrada = estado.previa;
  estado.conTrabajos = estado.previa;
  for (int s = 1; s < kSenales; ++s) {
    if (sigismember(&estado.anotables, s) != 1) continue;
    sigaddset(&estado.cerrada, s);
    if (s != SIGTTIN && s != SIGTTOU) sigaddset(&estado.conTrabajos, s);
  }
  if (puestas && sigprocmask(SIG_SETMASK, &estado.cerrada, nullptr) == 0) return true;
  Terminar();
  return false;
}

// ---- La espera ----

// Una llamada al terminal con SIGTTIN y SIGTTOU desbloqueadas: en segundo
// plano, el núcleo envía la suya en vez de dejar leer o cambiar el terminal,
// la llamada vuelve con EINTR y la espera la atiende deteniéndose, como un
// programa de pantalla completa. Bloqueadas, el núcleo dejaría cambiar el
// terminal desde el segundo plano, y leer daría EIO.
template <typename Llamada>
auto ConTrabajos(Llamada llamada) {
  sigprocmask(SIG_SETMASK, &estado.conTrabajos, nullptr);
  const auto resultado = llamada();
  const int error = errno;
  sigprocmask(SIG_SETMASK, &estado.cerrada, nullptr);
  errno = error;
  return resultado;
}

// Se detiene como lo haría la señal sin la espera: con el terminal devuelto y
// la acción de antes (la de omisión detiene), hasta SIGCONT.
void Detenerse(int senal) {
  if (estado.crudo) Devolver();
  estado.crudo = false;
  sigaction(senal, &estado.anterior[senal], nullptr);
  sigset_t sola;
  sigemptyset(&sola);
  sigaddset(&sola, senal);
  raise(senal);
  sigprocmask(SIG_UNBLOCK, &sola, nullptr);
  sigprocmask(SIG_BLOCK, &sola, nullptr);
  sigaction(senal, &estado.anotar, nullptr);
}

// Hace lo que pide cada señal anotada, fuera de los manejadores, donde todo
// está permitido. Una que termina manda sobre las demás: false, y queda en
// terminaPor (la de menor número, si llegaron varias). Tras seguir, se haya
// detenido el programa como se haya detenido (también con SIGSTOP, tras la
// que el intérprete de órdenes pone su propio modo), vuelve a su modo.
bool Atender() {
  int detiene = 0;
  bool sigue = false;
  for (int s = 1; s < kSenales; ++s) {
    if (estado.anotada[s] == 0) continue;
    estado.anotada[s] = 0;
    switch (estado.clase[s]) {
      case Clase::Termina:
      case Clase::Fallo:
        if (estado.terminaPor == 0) estado.terminaPor = s;
        break;
      case Clase::Detiene:
        if (detiene == 0) detiene = s;
        break;
      case Clase::Sigue:
        sigue = true;
        break;
    }
  }
  if (estado.terminaPor != 0) return false;
  if (detiene != 0) Detenerse(detiene);
  if (sigue) estado.crudo = false;
  return true;
}

// Una señal que ya espera, bloqueada, se toma sin esperar (sigtimedwait con
// plazo cero) y se anota.
bool TomarPendiente() {
  const timespec cero{};
  const int senal = sigtimedwait(&estado.anotables, nullptr, &cero);
  if (senal <= 0) return false;
  estado.anotada[senal] = 1;
  return true;
}

using Reloj = std::chrono::steady_clock;

// Lee un byte del terminal, esperándolo hasta `limite` o sin límite
// (nullptr). Es la única espera, y ppoll el único sitio donde se desbloquean
// las señales que se anotan, como el pselect de ninja: cada señal llega ahí y
// se atiende antes de volver a esperar, y ningún bucle repite una llamada
// que una señal interrumpió sin atenderla antes. false si no hay byte: venció
// el plazo, el terminal ya no está o no se puede poner en su modo, o una
// señal termina la espera.
bool LeerByte(unsigned char& byte, const Reloj::time_point* limite) {
  for (;;) {
    if (!Atender()) return false;
    if (!estado.crudo) {
      if (ConTrabajos([] { return tcsetattr(estado.terminal, TCSANOW, &estado.cruda); }) == 0) {
        estado.crudo = true;
      } else if (errno == EINTR) {
        continue;
      } else {
        return false;
      }
    }
    timespec queda{};
    if (limite != nullptr) {
      const auto falta = std::max(*limite - Reloj::now(), Reloj::duration::zero());
      const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(falta);
      queda.tv_sec = static_cast<std::time_t>(segundos.count());
      queda.tv_nsec = static_cast<long>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(falta - segundos).count());
    }
    pollfd vigilado = {estado.terminal, POLLIN, 0};
    const int listos = ppoll(&vigilado, 1, limite != nullptr ? &queda : nullptr, &estado.previa);
    if (listos < 0 && errno == EINTR) continue;
    if (listos < 0) return false;
    // Una señal que llegó a la vez que la tecla manda sobre ella: queda
    // pendiente cuando ppoll ve la tecla, y la tecla queda para quien lea
    // después si la señal termina la espera.
    if (TomarPendiente()) continue;
    if (listos == 0) return false;
    if (vigilado.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    const ssize_t n = ConTrabajos([&byte] { return read(estado.terminal, &byte, 1); });
    if (n == 1) return true;
    // 0: otro proceso leyó antes el byte (con VMIN 0, read no espera nunca).
    // EINTR: SIGTTIN, en segundo plano.
    if (n < 0 && errno != EINTR) return false;
  }
}

// ---- La tecla ----

constexpr unsigned char kEsc = 0x1b;

// Cuántos bytes siguen al primero de un carácter UTF-8, o 0 si no empieza uno.
int Continuaciones(unsigned char c) {
  return c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;
}

// Lee una tecla entera y nada más: lo que venga detrás es de quien lea
// después, y un byte leído no se puede devolver. Así que se lee byte a byte
// y cada uno decide si la tecla sigue, sin mirar el siguiente:
// - ESC [ y ESC O abren una secuencia de ECMA-48 (CSI, SS3: las flechas, F1
//   a F12 con sus modificadores, las respuestas del terminal), con sus
//   parámetros (0x30-0x3F) e intermedios (0x20-0x2F) hasta el byte final.
//   '$' es final: con él termina rxvt sus teclas con Mayúsculas (ESC [ 2 $).
//   La consola de Linux da F1 a F5 como ESC [ [ y una letra.
// - ESC ESC [ y ESC ESC O: Alt con una de ellas (rxvt).
// - ESC y cualquier otra tecla de un carácter: Alt con ella.
// - Un carácter UTF-8 entero si el terminal es UTF-8 (IUTF8); si no, cada
//   byte es una tecla (Latin-1 y los demás juegos de un byte). Un byte que
//   no continúa el carácter lo termina.
// Cada byte tras el primero se espera como mucho `demora`; sin él, la tecla
// es lo leído (un Esc solo, Alt-[).
void LeerTecla(bool utf8, std::chrono::milliseconds demora) {
  unsigned char c;
  if (!LeerByte(c, nullptr)) return;
  const auto siguiente = [&c, demora] {
    const Reloj::time_point limite = Reloj::now() + demora;
    return LeerByte(c, &limite);
  };
  if (c == kEsc) {
    if (!siguiente()) return;
    const bool dosEsc = c == kEsc;
    if (dosEsc && !siguiente()) return;
    if (c == '[' || c == 'O') {
      const bool csi = c == '[';
      if (!siguiente()) return;
      if (csi && c == '[') {
        siguiente();
        return;
      }
      while (c >= 0x20 && c <= 0x3f && c != '$' && siguiente()) {
      }
      return;
    }
    if (dosEsc) return;
  }
  if (!utf8) return;
  for (int k = Continuaciones(c); k > 0; --k)
    if (!siguiente() || (c & 0xc0) != 0x80) return;
}

}  // namespace

void EsperarTecla(int terminal, std::chrono::milliseconds demora) {
  termios original;
  if (tcgetattr(terminal, &original) != 0) return;
  estado.cruda = original;
  estado.cruda.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Sin el control de flujo, Ctrl-S y Ctrl-Q llegan como teclas: el
  // terminal no se las traga ni para la salida con Ctrl-S.
  estado.cruda.c_iflag &= ~static_cast<tcflag_t>(IXON);
  // Con VMIN 0, read nunca espera: solo espera ppoll, con las señales
  // desbloqueadas.
  estado.cruda.c_cc[VMIN] = 0;
  estado.cruda.c_cc[VTIME] = 0;
  // Ctrl-Z es una tecla más, como para el "pause" de Windows.
  estado.cruda.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef IUTF8
  const bool utf8 = (original.c_iflag & IUTF8) != 0;
#else
  // Un sistema que no dice el juego del terminal: UTF-8, el de casi todos.
  const bool utf8 = true;
#endif
  if (!Preparar(terminal, original)) return;
  LeerTecla(utf8, demora);
  Terminar();
}

}  // namespace Unix
}  // namespace Consola
