#include "Espera.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>

#include "Tecla.h"

namespace Consola {
namespace Unix {

namespace {

// ---- La tabla de las señales ----

// Lo que hace la espera con cada señal que atiende.
enum class Clase : unsigned char {
  Termina,  // devuelve el terminal y termina el programa como lo haría
  Fallo,    // lo mismo, en el acto: el procesador la lanza en la instrucción que falla
  Detiene,  // devuelve el terminal y detiene el programa, como lo haría
  Sigue,    // SIGCONT: vuelve a su modo, o se detiene si ya no es del primer plano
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

// Lo que la espera sabe de cada señal.
struct Senal {
  bool propia;  // si la espera puso su manejador
  Clase clase;
  struct sigaction anterior;  // la acción de antes de la espera
};

// Todo lo de la espera, fuera de cualquier pila (son decenas de acciones) y
// donde lo leen los manejadores, que solo lo leen: se escribe antes de
// ponerlos.
struct Estado {
  int terminal;
  // El errno del programa al empezar: el que ve su manejador de una señal
  // que llega otra vez al acabar, como sin la espera.
  int error;
  termios original;
  termios cruda;   // el modo de la espera, como se pide
  termios puesta;  // y como lo dejó el sistema al ponerlo
  Senal senales[kSenales];
  struct sigaction anotar;
  // La máscara de antes de la espera, con la que se espera, se lee y se
  // pone el modo; y la de todo lo demás, con las señales que se anotan
  // bloqueadas.
  sigset_t previa, cerrada;
};
Estado estado;

// Lo que escriben los manejadores. Un volatile sig_atomic_t es lo único que
// un manejador puede escribir con efecto definido; `hayAnotadas`, si alguna
// de `anotada` se anotó desde que Atender las miró.
volatile std::sig_atomic_t anotada[kSenales];
volatile std::sig_atomic_t hayAnotadas;
// El fallo que atendió AlFallar, o 0.
volatile std::sig_atomic_t fallo;
// Si el terminal tiene el modo que puso la espera (o lo está poniendo) y aún
// no lo ha devuelto: lo lee AlFallar.
volatile std::sig_atomic_t crudo;
// Si AlFallar ya devolvió las acciones de antes: un manejador del programa
// que corra después puede haberlas cambiado, y la espera ya no las toca.
volatile std::sig_atomic_t devueltas;
// El siginfo con que llegó cada señal anotada, para enviarla otra vez con
// él. Lo escribe Anotar antes de anotarla, con todas las señales bloqueadas
// (su sa_mask), y solo se lee con ellas bloqueadas, tras ver la anotación.
siginfo_t informacion[kSenales];

// ---- Los manejadores ----

// Las que se atienden fuera del manejador solo se anotan, con su siginfo, el
// de la primera si llegan varias (como las que esperan bloqueadas en un
// programa sin la espera). Están bloqueadas salvo en las llamadas que pueden
// esperar (ppoll, read) y al poner el modo; tras ellas la espera hace lo que
// pidan (Atender) antes de esperar otra vez.
extern "C" void Anotar(int senal, siginfo_t* info, void*) {
  if (anotada[senal] == 0) {
    informacion[senal] = *info;
    anotada[senal] = 1;
  }
  hayAnotadas = 1;
}

// Devuelve el terminal como estaba. TCSANOW y no TCSAFLUSH: lo que quede
// tecleado (el resto de un pegado, la tecla que esperaba cuando llegó una
// señal) es de quien lea después. Con SIGTTOU bloqueada (siempre, salvo al
// poner el modo y leer) también en segundo plano, sin que eso detenga al
// programa. Solo usa llamadas seguras en un manejador.
void Devolver() {
  while (tcsetattr(estado.terminal, TCSANOW, &estado.original) != 0 && errno == EINTR) {
  }
}

bool Propia(int senal) { return senal > 0 && senal < kSenales && estado.senales[senal].propia; }

// Pone otra vez la acción de antes en cada señal que atendía la espera.
void DevolverAcciones() {
  for (int s = 1; s < kSenales; ++s)
    if (Propia(s)) sigaction(s, &estado.senales[s].anterior, nullptr);
}

// Envía la señal otra vez a este hilo con el siginfo con que llegó (quién
// la envió, o la dirección de un fallo del procesador), como hacen los
// informes de fallos: el núcleo la da después a la acción de antes con su
// máscara y sus opciones (SA_ONSTACK, SA_RESETHAND, SA_NODEFER), o termina
// el programa por ella con su siginfo, para un volcado o un depurador. A sí
// mismo, el núcleo deja enviar cualquier siginfo. Si no se puede (un sistema
// sin rt_tgsigqueueinfo, como los BSD; o, con la cola de las señales en
// espera llena, una de tiempo real), con kill: llega igual, pero con el
// siginfo de una señal que el programa se envió a sí mismo. Con kill y no
// con raise, que con la cola llena (RLIMIT_SIGPENDING, la del usuario)
// perdería una de tiempo real; kill la deja pendiente, sin siginfo. Solo usa
// llamadas seguras en un manejador.
void Reenviar(int senal, const siginfo_t& info) {
#ifdef SYS_rt_tgsigqueueinfo
  if (syscall(SYS_rt_tgsigqueueinfo, getpid(), syscall(SYS_gettid), senal, &info) == 0) return;
#else
  static_cast<void>(info);
#endif
  kill(getpid(), senal);
}

// Envía otra vez las que se anotaron y nadie atendió.
void ReenviarAnotadas() {
  for (int s = 1; s < kSenales; ++s) {
    if (anotada[s] == 0) continue;
    anotada[s] = 0;
    Reenviar(s, informacion[s]);
  }
}

// Un fallo no espera a la espera: al volver de un manejador que solo anotase,
// el procesador ejecutaría otra vez la instrucción que falla, para siempre.
// Como un informe de fallos, devuelve el terminal y las acciones de antes y
// hace que el fallo llegue otra vez, con el siginfo del núcleo, a la acción
// de antes, que el núcleo da con su máscara y sus opciones: la de omisión
// termina el programa por él, con su siginfo; un manejador del programa lo
// atiende como sin la espera, y si vuelve, o sale con siglongjmp, encuentra
// ya sus acciones y el terminal. Si el programa vuelve a la espera, esta
// acaba.
// - Un fallo de la memoria (SIGSEGV o SIGBUS del procesador) se repite solo:
//   al volver, la instrucción falla otra vez, en todas las máquinas, con un
//   siginfo nuevo de la misma dirección. Enviado por el programa, qemu-user,
//   que comparte con él el proceso, lo tomaría por un fallo suyo y se rompe.
// - Los demás se envían otra vez (Reenviar): no siempre se repiten (en s390x
//   un SIGILL deja la dirección tras la instrucción, una trampa de x86 sigue
//   tras ella, y una llamada que seccomp impidió con SIGSYS no se repite), y
//   los enviados desde fuera nunca.
// Las anotadas no: las envía Acabar si el programa vuelve. Enviadas ya aquí,
// llegarían antes que el fallo donde las señales no van en el orden del
// núcleo, que da antes los fallos (qemu-user da antes la de menor número).
extern "C" void AlFallar(int senal, siginfo_t* info, void*) {
  if (crudo) Devolver();
  crudo = 0;
  DevolverAcciones();
  devueltas = 1;
  fallo = senal;
  const bool deLaMemoria = (senal == SIGSEGV || senal == SIGBUS) && info->si_code > 0;
  if (!deLaMemoria) Reenviar(senal, *info);
  // El del programa, como lo vería su manejador sin la espera.
  errno = estado.error;
}

// ---- La preparación y el final ----

// Acaba la espera con el terminal devuelto, si aún tiene su modo, y las
// acciones de antes. Todo con todas las señales bloqueadas, también las de
// los fallos: una enviada ahora espera y llega después, con su siginfo, a la
// acción de antes. Lo que se anotó y nadie atendió (la señal que la terminó,
// las que llegaron con ella, las que llegaron mientras se leía la tecla) se
// envía otra vez, y al desbloquearlas el núcleo las da en su orden, el de un
// programa sin la espera: primero los fallos, después la de menor número.
// Ninguna se pierde entre devolver el terminal y devolver sus acciones.
void Acabar() {
  sigset_t todas;
  sigfillset(&todas);
  sigprocmask(SIG_BLOCK, &todas, nullptr);
  if (crudo) Devolver();
  crudo = 0;
  if (devueltas == 0) DevolverAcciones();
  ReenviarAnotadas();
  errno = estado.error;
  sigprocmask(SIG_SETMASK, &estado.previa, nullptr);
}

// Pone los manejadores con todas las señales bloqueadas: ninguna llega con
// unas acciones cambiadas y otras no. Una señal ignorada o bloqueada al
// empezar (como SIGHUP bajo nohup) sigue así.
bool Preparar(int terminal, const termios& original) {
  estado.terminal = terminal;
  estado.original = original;
  crudo = 0;
  fallo = 0;
  devueltas = 0;
  hayAnotadas = 0;
  for (int s = 0; s < kSenales; ++s) {
    estado.senales[s].propia = false;
    anotada[s] = 0;
  }
  sigset_t todas;
  sigfillset(&todas);
  if (sigprocmask(SIG_BLOCK, &todas, &estado.previa) != 0) return false;

  estado.cerrada = estado.previa;
  const auto elegir = [](int s, Clase c) {
    if (s <= 0 || s >= kSenales || estado.senales[s].propia) return;
    Senal& senal = estado.senales[s];
    // Las que la biblioteca de C se reserva no se pueden atender.
    if (sigaction(s, nullptr, &senal.anterior) != 0) return;
    if (senal.anterior.sa_handler == SIG_IGN || sigismember(&estado.previa, s) == 1) return;
    senal.propia = true;
    senal.clase = c;
    // Las de los fallos nunca se bloquean: un fallo con su señal bloqueada
    // termina el programa sin pasar por su manejador.
    if (c != Clase::Fallo) sigaddset(&estado.cerrada, s);
  };
  for (const Atendida& a : kTabla) elegir(a.senal, a.clase);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) elegir(s, Clase::Termina);
#endif

  // Sin SA_RESTART, a propósito: una llamada interrumpida vuelve con EINTR y
  // la espera atiende la señal. Con él, el núcleo repetiría en segundo plano
  // el tcsetattr que lanzó SIGTTOU, que la lanzaría otra vez: el programa
  // daría vueltas sin fin, con todo el procesador, en vez de detenerse.
  // Con todas bloqueadas mientras corren: ninguno interrumpe a otro.
  estado.anotar = {};
  estado.anotar.sa_sigaction = Anotar;
  estado.anotar.sa_flags = SA_SIGINFO;
  sigfillset(&estado.anotar.sa_mask);
  struct sigaction alFallar = estado.anotar;
  alFallar.sa_sigaction = AlFallar;
  bool puestas = true;
  for (int s = 1; s < kSenales && puestas; ++s) {
    Senal& senal = estado.senales[s];
    if (!senal.propia) continue;
    puestas = sigaction(s, senal.clase == Clase::Fallo ? &alFallar : &estado.anotar, nullptr) == 0;
    senal.propia = puestas;
  }
  if (puestas && sigprocmask(SIG_SETMASK, &estado.cerrada, nullptr) == 0) return true;
  Acabar();
  return false;
}

// ---- La espera ----

// Una llamada al terminal con las señales de antes desbloqueadas, las de
// control de trabajos incluidas: en segundo plano, el núcleo envía SIGTTIN o
// SIGTTOU en vez de dejar leer o cambiar el terminal, la llamada vuelve con
// EINTR y la espera la atiende deteniéndose, como un programa de pantalla
// completa (bloqueadas, el núcleo dejaría cambiar el terminal desde el
// segundo plano, y leer daría EIO). Las que esperaban bloqueadas llegan al
// desbloquearlas, y entonces la llamada no se hace: como si la hubieran
// interrumpido (EINTR), la espera las atiende antes. Así manda sobre la
// tecla la que llegó con ella, y la que llegó con el programa detenido
// (SIGTERM con el SIGCONT de kill %1) se atiende antes de tocar otra vez el
// terminal. Lo que se anote durante la llamada se atiende tras ella.
//
// Una ventana queda, y no hay cómo cerrarla sin un descriptor propio: una
// señal que llegue tras mirar `hayAnotadas` y antes de que empiece la
// llamada no la interrumpe. Solo importa en read, la única que puede
// esperar tras ppoll, y solo si otro lector del mismo terminal se llevó el
// byte que vio ppoll: entonces read espera al byte siguiente o a otra señal,
// y la anotada se atiende tras él.
template <typename Llamada>
auto ConSenales(Llamada llamada) -> decltype(llamada()) {
  sigprocmask(SIG_SETMASK, &estado.previa, nullptr);
  decltype(llamada()) resultado = -1;
  int error = EINTR;
  if (hayAnotadas == 0) {
    resultado = llamada();
    error = errno;
  }
  sigprocmask(SIG_SETMASK, &estado.cerrada, nullptr);
  errno = error;
  return resultado;
}

// Se detiene como lo haría la señal sin la espera: con el terminal devuelto y
// la acción de antes (la de omisión detiene), hasta SIGCONT; con el siginfo
// con que llegó, si llegó (`info`), o si no como la envía el núcleo al tocar
// el terminal desde el segundo plano. Al seguir, su manejador vuelve antes
// de nada: otra que llegue ya no detiene al programa con el terminal sin
// devolver.
//
// Un SIGCONT que llegue tras ella, antes de detenerse, la anula: sin la
// espera, el programa se habría detenido al llegarle la señal y SIGCONT lo
// habría seguido (fg justo cuando, en segundo plano, fue a leer). Pero
// enviar una señal que detiene descarta el SIGCONT que espera, y el programa
// se quedaría detenido. Así que aquí SIGCONT no espera: se desbloquea, y
// llegue cuando llegue queda anotado. Anotado antes de enviarla, no se
// envía; mientras se envía, se descarta la que detiene (con SIG_IGN, si aún
// espera: si no, ya la descartó el núcleo al llegar SIGCONT). SIGCONT se
// atiende después, como tras una parada.
void Detenerse(int senal, const siginfo_t* info) {
  sigset_t seguir;
  sigemptyset(&seguir);
  if (Propia(SIGCONT)) sigaddset(&seguir, SIGCONT);
  sigprocmask(SIG_UNBLOCK, &seguir, nullptr);
  if (anotada[SIGCONT] == 0) {
    if (crudo) Devolver();
    crudo = 0;
    sigaction(senal, &estado.senales[senal].anterior, nullptr);
    if (info != nullptr) {
      Reenviar(senal, *info);
    } else {
      raise(senal);
    }
    if (anotada[SIGCONT] != 0) {
      struct sigaction ignorar {};
      ignorar.sa_handler = SIG_IGN;
      sigaction(senal, &ignorar, nullptr);
    } else {
      sigset_t sola;
      sigemptyset(&sola);
      sigaddset(&sola, senal);
      sigprocmask(SIG_UNBLOCK, &sola, nullptr);
      sigprocmask(SIG_BLOCK, &sola, nullptr);
    }
    sigaction(senal, &estado.anotar, nullptr);
  }
  sigprocmask(SIG_BLOCK, &seguir, nullptr);
}

// Si dos modos del terminal son el mismo, campo a campo: con uno solo
// distinto, otro lo cambió.
bool MismoModo(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
#ifdef __linux__
         a.c_line == b.c_line &&
#endif
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Tras SIGCONT, con o sin una parada antes (kill -CONT). Si el terminal ya no
// tiene el modo de la espera, un intérprete de órdenes puso el suyo (bash
// con readline, tras SIGSTOP): no es de la espera devolverlo, y ponerle
// encima el de antes le rompería la edición de la línea. Si aún lo tiene y
// el programa ya no está en primer plano (otro grupo tomó el terminal), lo
// devuelve en seguida y se detiene como lo detendría SIGTTOU al tocarlo: el
// trabajo en primer plano no se queda con un terminal sin eco. En primer
// plano, y con su modo, sigue esperando.
void AlSeguir() {
  if (crudo == 0) return;
  termios ahora;
  if (tcgetattr(estado.terminal, &ahora) != 0 || !MismoModo(ahora, estado.puesta)) {
    crudo = 0;
    return;
  }
  const pid_t primerPlano = tcgetpgrp(estado.terminal);
  if (primerPlano < 0 || primerPlano == getpgrp() || !Propia(SIGTTOU)) return;
  Devolver();
  crudo = 0;
  Detenerse(SIGTTOU, nullptr);
}

// Hace lo que pide cada señal anotada, fuera de los manejadores, donde todo
// está permitido. Una que termina manda sobre las demás: false, y se queda
// anotada para Acabar, que las envía todas otra vez. Si no, se detiene por
// la primera que detiene (las demás, como tras SIGCONT, se descartan) y,
// tras seguir, mira lo que se anotó mientras tanto.
bool Atender() {
  for (;;) {
    if (fallo != 0) return false;
    if (hayAnotadas == 0) return true;
    for (int s = 1; s < kSenales; ++s)
      if (anotada[s] != 0 && estado.senales[s].clase == Clase::Termina) return false;
    hayAnotadas = 0;
    int detiene = 0;
    bool sigue = false;
    for (int s = 1; s < kSenales; ++s) {
      if (anotada[s] == 0) continue;
      anotada[s] = 0;
      if (estado.senales[s].clase == Clase::Sigue) {
        sigue = true;
      } else if (detiene == 0) {
        detiene = s;
      }
    }
    if (detiene != 0) Detenerse(detiene, &informacion[detiene]);
    if (sigue) AlSeguir();
  }
}

using Reloj = std::chrono::steady_clock;

// Lee un byte del terminal, esperándolo hasta `limite` o sin límite
// (nullptr). Es la única espera, y las señales que se anotan solo se
// desbloquean dentro de sus llamadas, como el pselect de ninja: cada señal se
// atiende antes de volver a esperar, y ningún bucle repite una llamada que
// una señal interrumpió sin atenderla antes. false si no hay byte: venció el
// plazo, el terminal ya no está o no se puede poner en su modo, o una señal
// termina la espera.
bool LeerByte(unsigned char& byte, const Reloj::time_point* limite) {
  for (;;) {
    if (!Atender()) return false;
    if (crudo == 0) {
      // Anotado antes de ponerlo: un fallo que llegue mientras tanto lo
      // devuelve (devolverlo sin que se llegara a poner no cambia nada).
      crudo = 1;
      if (ConSenales([] { return tcsetattr(estado.terminal, TCSANOW, &estado.cruda); }) != 0) {
        crudo = 0;
        if (errno == EINTR) continue;
        return false;
      }
      // El modo tal como quedó, para reconocerlo después (AlSeguir): el
      // sistema puede ajustar algún bit.
      if (tcgetattr(estado.terminal, &estado.puesta) != 0) estado.puesta = estado.cruda;
      continue;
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
    if (fallo != 0) return false;
    if (listos < 0 && errno == EINTR) continue;
    if (listos <= 0) return false;
    if (vigilado.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    const ssize_t n = ConSenales([&byte] { return read(estado.terminal, &byte, 1); });
    if (n == 1) return true;
    // EINTR: una señal antes de leer (la que llega con la tecla manda sobre
    // ella, que queda para quien lea después), SIGTTIN en segundo plano, u
    // otra mientras read esperaba. 0: el terminal colgado.
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Los bytes del terminal para la gramática de la tecla: sin límite el
// primero, y los demás hasta la demora de escape, o solo si ya esperan.
class DelTerminal final : public Bytes {
 public:
  explicit DelTerminal(std::chrono::milliseconds demora) : demora_(demora) {}

  bool Siguiente(unsigned char& byte, Plazo plazo) override {
    if (plazo == Plazo::Ninguno) return LeerByte(byte, nullptr);
    const Reloj::time_point limite =
        Reloj::now() + (plazo == Plazo::Demora ? Reloj::duration(demora_) : Reloj::duration::zero());
    return LeerByte(byte, &limite);
  }

 private:
  const std::chrono::milliseconds demora_;
};

}  // namespace

void EsperarTecla(int terminal, std::chrono::milliseconds demora) {
  estado.error = errno;
  termios original;
  if (tcgetattr(terminal, &original) != 0) return;
  estado.cruda = original;
  // Sin línea ni eco, y sin IEXTEN, que apaga de una vez todo lo que cada
  // sistema añade a la entrada (Ctrl-V, Ctrl-O, Ctrl-Y en los BSD, Ctrl-T),
  // como hacen los programas de pantalla completa. ISIG se queda: Ctrl-C y
  // Ctrl-\ terminan el programa, como en la pausa de Windows; Ctrl-Z no lo
  // detiene, es una tecla más, como para ella (VSUSP sin carácter).
  estado.cruda.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  estado.cruda.c_cc[VSUSP] = _POSIX_VDISABLE;
  // Sin el control de flujo, Ctrl-S y Ctrl-Q llegan como teclas: el
  // terminal no se las traga ni para la salida con Ctrl-S. Sin las
  // conversiones de la entrada que cambian los bytes de una tecla: con
  // IGNCR, Intro no llegaría; con ISTRIP, de la ñ quedaría un '1' para
  // quien lea después; con PARMRK, un 0xFF llegaría doble. ICRNL e INLCR se
  // quedan: solo cambian qué fin de línea llega, que para la pausa es una
  // tecla como otra, y un intérprete que herede el modo (tras SIGSTOP, que
  // no se puede atender) sigue viendo Intro como lo espera.
  estado.cruda.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP | IGNCR | PARMRK);
  // VMIN 1, como los programas de pantalla completa: un intérprete que
  // herede el modo tras SIGSTOP puede leer (con VMIN 0, dash tomaría su
  // primera lectura por el fin de la entrada y terminaría). read solo
  // espera si otro lector se llevó el byte, y entonces con las señales
  // desbloqueadas (ConSenales).
  estado.cruda.c_cc[VMIN] = 1;
  estado.cruda.c_cc[VTIME] = 0;
#ifdef IUTF8
  const bool utf8 = (original.c_iflag & IUTF8) != 0;
#else
  // Un sistema que no dice el juego del terminal: UTF-8, el de casi todos.
  const bool utf8 = true;
#endif
  if (!Preparar(terminal, original)) return;
  DelTerminal bytes(demora);
  LeerTecla(bytes, utf8);
  Acabar();
}

}  // namespace Unix
}  // namespace Consola
