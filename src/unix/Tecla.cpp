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

// Lo único que escriben los manejadores: un volatile sig_atomic_t es lo
// único que un manejador puede escribir con efecto definido. `hayAnotadas`,
// si alguna de `anotada` se anotó desde que Atender las miró.
volatile std::sig_atomic_t anotada[kSenales];
volatile std::sig_atomic_t hayAnotadas;
// El fallo que atendió AlFallar, o 0.
volatile std::sig_atomic_t fallo;
// Si el terminal tiene el modo que puso la espera y aún no lo ha devuelto:
// lo lee AlFallar.
volatile std::sig_atomic_t crudo;

// ---- Los manejadores ----

// Las que se atienden fuera del manejador solo se anotan. Están bloqueadas
// salvo en las llamadas que pueden esperar (ppoll, read) y al poner el modo;
// tras ellas la espera hace lo que pidan (Atender) antes de esperar otra vez.
extern "C" void Anotar(int senal) {
  anotada[senal] = 1;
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

// Un fallo no espera a la espera: al volver de un manejador que solo anotase,
// el procesador ejecutaría otra vez la instrucción que falla, para siempre.
// Con solo llamadas seguras en un manejador, devuelve el terminal y pone la
// acción de antes. Si esa acción es un manejador del programa y el fallo es
// del procesador (si_code > 0), se le llama con el siginfo y el contexto del
// núcleo (la dirección del fallo), como lo llamaría él sin la espera; al
// volver, el programa sigue donde seguiría sin ella. Si no, se lanza la
// señal otra vez, y al volver termina el programa por ella (o hace lo que
// hacía antes, si se envió). Volver sin más no serviría: no en todas las
// máquinas se repite la instrucción (en s390x un SIGILL deja la dirección
// tras ella, y una llamada que seccomp impidió con SIGSYS no se repite). Por
// eso, enviadas, ganan a las que solo se anotan.
extern "C" void AlFallar(int senal, siginfo_t* informacion, void* contexto) {
  const int error = errno;
  if (crudo) Devolver();
  crudo = 0;
  const struct sigaction& anterior = estado.senales[senal].anterior;
  sigaction(senal, &anterior, nullptr);
  fallo = senal;
  if (informacion != nullptr && informacion->si_code > 0 && anterior.sa_handler != SIG_DFL) {
    if (anterior.sa_flags & SA_SIGINFO) {
      anterior.sa_sigaction(senal, informacion, contexto);
    } else {
      anterior.sa_handler(senal);
    }
  } else {
    raise(senal);
  }
  errno = error;
}

// ---- La preparación y el final ----

bool Propia(int senal) { return senal > 0 && senal < kSenales && estado.senales[senal].propia; }

// Acaba la espera con el terminal devuelto, si aún tiene su modo, y las
// acciones de antes. Lo que se anotó y nadie atendió (la señal que la
// terminó, las que llegaron con ella, las que llegaron mientras se leía la
// tecla) se envía otra vez con ellas aún bloqueadas, y al desbloquearlas el
// núcleo las da en su orden, el de un programa sin la espera: primero los
// fallos, después la de menor número. Ninguna se pierde entre devolver el
// terminal y devolver sus acciones. Con kill y no con raise: con la cola de
// las señales en espera llena (RLIMIT_SIGPENDING, la del usuario), raise
// (tgkill) de una de tiempo real da EAGAIN y la pierde; kill la deja
// pendiente igual, sin su siginfo, como a un programa sin la espera. El
// programa tiene un solo hilo: le llega a este.
void Acabar() {
  if (crudo) Devolver();
  crudo = 0;
  for (int s = 1; s < kSenales; ++s)
    if (Propia(s)) sigaction(s, &estado.senales[s].anterior, nullptr);
  for (int s = 1; s < kSenales; ++s)
    if (anotada[s] != 0) kill(getpid(), s);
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
  estado.anotar = {};
  estado.anotar.sa_handler = Anotar;
  sigemptyset(&estado.anotar.sa_mask);
  struct sigaction alFallar {};
  alFallar.sa_sigaction = AlFallar;
  alFallar.sa_flags = SA_SIGINFO;
  sigfillset(&alFallar.sa_mask);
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
// segundo plano, y leer daría EIO). Y si read tuviera que esperar (otro
// lector se llevó el byte que vio ppoll), una señal que termina la
// interrumpe. Las que esperaban bloqueadas llegan al desbloquearlas, y
// entonces la llamada no se hace: como si la hubieran interrumpido (EINTR),
// la espera las atiende antes. Así manda sobre la tecla la que llegó con
// ella, y la que llegó con el programa detenido (SIGTERM con el SIGCONT de
// kill %1) se atiende antes de tocar otra vez el terminal. Lo que se anote
// durante la llamada se atiende tras ella.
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
// la acción de antes (la de omisión detiene), hasta SIGCONT. Al seguir, su
// manejador vuelve antes de nada: otra que llegue ya no detiene al programa
// con el terminal sin devolver.
void Detenerse(int senal) {
  if (crudo) Devolver();
  crudo = 0;
  sigaction(senal, &estado.senales[senal].anterior, nullptr);
  sigset_t sola;
  sigemptyset(&sola);
  sigaddset(&sola, senal);
  raise(senal);
  sigprocmask(SIG_UNBLOCK, &sola, nullptr);
  sigprocmask(SIG_BLOCK, &sola, nullptr);
  sigaction(senal, &estado.anotar, nullptr);
}

// Si dos modos del terminal son el mismo.
bool MismoModo(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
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
  Detenerse(SIGTTOU);
}

// Hace lo que pide cada señal anotada, fuera de los manejadores, donde todo
// está permitido. Una que termina manda sobre las demás: false, y se queda
// anotada para Acabar, que las lanza todas otra vez. Si no, se detiene por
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
    if (detiene != 0) Detenerse(detiene);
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
      if (ConSenales([] { return tcsetattr(estado.terminal, TCSANOW, &estado.cruda); }) != 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // El modo tal como quedó, para reconocerlo después (AlSeguir): el
      // sistema puede ajustar algún bit.
      if (tcgetattr(estado.terminal, &estado.puesta) != 0) estado.puesta = estado.cruda;
      crudo = 1;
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

// ---- La tecla ----

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
// Los bytes de C1 con que empiezan las secuencias en un terminal de 8 bits:
// CSI, SS3 y los de las cadenas de control (DCS, SOS, OSC, PM, APC), y el
// que las termina (ST).
constexpr unsigned char kCsi = 0x9b, kSs3 = 0x8f, kSt = 0x9c;
constexpr bool EmpiezaCadena(unsigned char c) {
  return c == 0x90 || c == 0x98 || c == 0x9d || c == 0x9e || c == 0x9f;
}
// Cuánto se lee como mucho de una cadena de control: más que cualquier
// respuesta de un terminal (un color, una capacidad de XTGETTCAP, el título
// de la ventana), y poco si lo que sigue a ESC P no es una cadena. Lo que
// pase de ahí queda para quien lea después.
constexpr int kLargoDeCadena = 4096;

// Cuántos bytes siguen al primero de un carácter UTF-8, o 0 si no empieza uno.
int Continuaciones(unsigned char c) {
  return c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;
}

// El lector de una tecla: el último byte leído y el siguiente, que llega como
// mucho `demora` tras el anterior.
class Lector {
 public:
  Lector(bool utf8, std::chrono::milliseconds demora) : utf8_(utf8), demora_(demora) {}

  // Lee una tecla entera y nada más: lo que venga detrás es de quien lea
  // después, y un byte leído no se puede devolver. Así que se lee byte a byte
  // y cada uno decide si la tecla sigue, sin mirar el siguiente:
  // - ESC [ y ESC O (en un terminal de 8 bits, CSI y SS3) abren una
  //   secuencia de ECMA-48: las flechas, F1 a F12 con sus modificadores, las
  //   respuestas del terminal (Secuencia).
  // - ESC ] , ESC P, ESC X, ESC ^ y ESC _ (en 8 bits, OSC, DCS, SOS, PM y
  //   APC) abren una cadena de control, como la respuesta a la pregunta por
  //   el color del fondo, que se lee hasta su final (Cadena). Solo si su
  //   primer byte ya espera, como en una respuesta, que llega de una vez: si
  //   no, es Alt con esa tecla.
  // - ESC ESC [ y ESC ESC O: Alt con una de ellas (rxvt).
  // - ESC, o ESC ESC, y cualquier otra tecla de un carácter: Alt con ella.
  // - Un carácter UTF-8 entero si el terminal es UTF-8 (IUTF8); si no, cada
  //   byte es una tecla (Latin-1 y los demás juegos de un byte). Un byte que
  //   no continúa el carácter lo termina, y es de la tecla.
  // Sin el byte siguiente a tiempo, la tecla es lo leído (un Esc solo,
  // Alt-[).
  void Tecla() {
    if (!LeerByte(c_, nullptr)) return;
    if (!utf8_ && (c_ == kCsi || c_ == kSs3)) {
      Secuencia(c_ == kCsi);
      return;
    }
    if (!utf8_ && EmpiezaCadena(c_)) {
      Cadena(c_ == 0x9d);
      return;
    }
    if (c_ == kEsc) {
      if (!Siguiente()) return;
      const bool dosEsc = c_ == kEsc;
      if (dosEsc && !Siguiente()) return;
      if (c_ == '[' || c_ == 'O') {
        Secuencia(c_ == '[');
        return;
      }
      if (!dosEsc && (c_ == ']' || c_ == 'P' || c_ == 'X' || c_ == '^' || c_ == '_')) {
        const bool osc = c_ == ']';
        if (Siguiente(std::chrono::milliseconds::zero())) Cadena(osc, true);
        return;
      }
    }
    if (!utf8_) return;
    for (int k = Continuaciones(c_); k > 0; --k)
      if (!Siguiente() || (c_ & 0xc0) != 0x80) return;
  }

 private:
  bool Siguiente() { return Siguiente(demora_); }
  bool Siguiente(std::chrono::milliseconds demora) {
    const Reloj::time_point limite = Reloj::now() + demora;
    return LeerByte(c_, &limite);
  }

  // El resto de una secuencia de CSI o de SS3, leído ya su comienzo: sus
  // parámetros (0x30-0x3F) e intermedios (0x20-0x2F) hasta el byte final.
  // '$' es final: con él termina rxvt sus teclas con Mayúsculas (ESC [ 2 $).
  // La consola de Linux da F1 a F5 como ESC [ [ y una letra.
  void Secuencia(bool csi) {
    if (!Siguiente()) return;
    if (csi && c_ == '[') {
      Siguiente();
      return;
    }
    while (c_ >= 0x20 && c_ <= 0x3f && c_ != '$' && Siguiente()) {
    }
  }

  // El resto de una cadena de control hasta su final: ST (ESC \, o 0x9C en 8
  // bits), BEL tras OSC (como lo termina xterm), o CAN y SUB, que la anulan.
  // Un ESC que no es de ST también la termina, y se lee lo que le sigue.
  // `leido`: si ya se leyó su primer byte.
  void Cadena(bool osc, bool leido = false) {
    for (int n = 0; n < kLargoDeCadena; ++n) {
      if (n > 0 || !leido) {
        if (!Siguiente()) return;
      }
      if (c_ == kEsc) {
        Siguiente();
        return;
      }
      if ((osc && c_ == kBel) || (!utf8_ && c_ == kSt) || c_ == 0x18 || c_ == 0x1a) return;
    }
  }

  const bool utf8_;
  const std::chrono::milliseconds demora_;
  unsigned char c_ = 0;
};

}  // namespace

void EsperarTecla(int terminal, std::chrono::milliseconds demora) {
  termios original;
  if (tcgetattr(terminal, &original) != 0) return;
  estado.cruda = original;
  estado.cruda.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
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
  // Ctrl-Z es una tecla más, como para el "pause" de Windows; y, donde
  // actúan aun sin el modo canónico (los BSD), también Ctrl-V, Ctrl-O y
  // Ctrl-Y.
  estado.cruda.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VLNEXT
  estado.cruda.c_cc[VLNEXT] = _POSIX_VDISABLE;
#endif
#ifdef VDISCARD
  estado.cruda.c_cc[VDISCARD] = _POSIX_VDISABLE;
#endif
#ifdef VDSUSP
  estado.cruda.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
#ifdef IUTF8
  const bool utf8 = (original.c_iflag & IUTF8) != 0;
#else
  // Un sistema que no dice el juego del terminal: UTF-8, el de casi todos.
  const bool utf8 = true;
#endif
  if (!Preparar(terminal, original)) return;
  Lector(utf8, demora).Tecla();
  Acabar();
}

}  // namespace Unix
}  // namespace Consola
