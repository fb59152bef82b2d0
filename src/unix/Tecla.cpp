#include "Tecla.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace Consola {
namespace Unix {

namespace {

// Las señales que se pueden atender y cuya acción por omisión termina el
// programa; con las de tiempo real (de SIGRTMIN a SIGRTMAX), todas las de
// esa clase. La lista está solo aquí.
constexpr int kQueTerminan[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
// SIGPOLL (en Linux, la misma que SIGIO) termina; donde no la hay, SIGIO
// se ignora por omisión.
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Las del control de trabajos, que detienen el programa.
constexpr int kQueDetienen[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool Detiene(int senal) {
  for (int s : kQueDetienen)
    if (s == senal) return true;
  return false;
}

// Todas las que atiende la espera: las que terminan, las que detienen y
// SIGCONT, con la que se vuelve a esperar. Cada una con la acción que tenía
// antes de la pausa. Fuera de cualquier pila: son decenas.
constexpr int kMaximo = 128;
struct Atendidas {
  int senal[kMaximo];
  struct sigaction anterior[kMaximo];
  bool propia[kMaximo];  // si la espera puso su manejador
  int cuantas = 0;
  sigset_t conjunto;

  void Anadir(int s) {
    if (cuantas == kMaximo || sigismember(&conjunto, s) == 1) return;
    senal[cuantas] = s;
    propia[cuantas] = false;
    ++cuantas;
    sigaddset(&conjunto, s);
  }
};
Atendidas atendidas;

void ListarAtendidas() {
  atendidas.cuantas = 0;
  sigemptyset(&atendidas.conjunto);
  for (int s : kQueTerminan) atendidas.Anadir(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) atendidas.Anadir(s);
  for (int s : kQueDetienen) atendidas.Anadir(s);
  atendidas.Anadir(SIGCONT);
}

// El extremo de escritura del tubo de las señales, solo durante la espera.
// Lo lee el manejador, y ahí solo está definido leer un volatile
// std::sig_atomic_t (o un atómico sin cerrojos). El manejador solo anota la
// señal: lo demás se hace fuera de él, donde todo está permitido.
volatile std::sig_atomic_t tuboDeSenales = -1;

void Anotar(int senal) {
  const int error = errno;
  const unsigned char byte = static_cast<unsigned char>(senal);
  (void)!write(tuboDeSenales, &byte, 1);
  errno = error;
}

bool SinEsperaNiHerencia(int fd) {
  const int estado = fcntl(fd, F_GETFL);
  return estado >= 0 && fcntl(fd, F_SETFL, estado | O_NONBLOCK) == 0 &&
         fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// Pone los ajustes, repitiendo tras una señal.
bool Poner(int terminal, const termios& ajustes) {
  int r;
  do {
    r = tcsetattr(terminal, TCSANOW, &ajustes);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// Devuelve el terminal como estaba. Con SIGTTOU bloqueada: un programa en
// segundo plano (tras bg) también puede devolverlo, sin que eso lo detenga.
// TCSANOW y no TCSAFLUSH: lo que quede tecleado (el resto de un pegado, la
// tecla que esperaba cuando llegó una señal) es de quien lea después.
void Devolver(int terminal, const termios& original) {
  sigset_t ttou, previa;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  const bool bloqueada = sigprocmask(SIG_BLOCK, &ttou, &previa) == 0;
  Poner(terminal, original);
  if (bloqueada) sigprocmask(SIG_SETMASK, &previa, nullptr);
}

// Se detiene como lo haría la señal k sin la pausa: con la acción de antes
// de la pausa, hasta SIGCONT; después la espera la vuelve a atender.
void Detenerse(int k, const struct sigaction& anotar) {
  sigaction(atendidas.senal[k], &atendidas.anterior[k], nullptr);
  raise(atendidas.senal[k]);
  sigaction(atendidas.senal[k], &anotar, nullptr);
}

int Indice(int senal) {
  for (int k = 0; k < atendidas.cuantas; ++k)
    if (atendidas.senal[k] == senal) return k;
  return -1;
}

// Si hay un byte esperando en el terminal, sin esperar a que llegue.
bool Espera(int terminal) {
  pollfd vigilado = {terminal, POLLIN, 0};
  int listos;
  do {
    listos = poll(&vigilado, 1, 0);
  } while (listos < 0 && errno == EINTR);
  return listos > 0 && (vigilado.revents & POLLIN);
}

bool LeerByte(int terminal, unsigned char& byte) {
  ssize_t n;
  do {
    n = read(terminal, &byte, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

// Lee una tecla: un byte; los de un carácter UTF-8 (ñ, á, €); o una
// secuencia de escape (las flechas, F1 a F12: ESC [ parámetros byte final,
// ESC O letra; ESC y otro carácter es Alt con él), de la que solo cuentan
// los bytes que ya esperan: el terminal los escribe juntos. Un byte leído no
// se puede devolver, así que se leen uno a uno y nada tras la tecla.
void LeerTecla(int terminal) {
  unsigned char c;
  if (!LeerByte(terminal, c)) return;
  if (c == 0x1b) {
    if (!Espera(terminal) || !LeerByte(terminal, c)) return;
    if (c == 'O') {
      if (Espera(terminal)) LeerByte(terminal, c);
    } else if (c == '[') {
      // Parámetros (0x30-0x3F) e intermedios (0x20-0x2F) hasta el final
      // (0x40-0x7E).
      while (Espera(terminal) && LeerByte(terminal, c) && c >= 0x20 && c <= 0x3f) {
      }
    }
    return;
  }
  const int siguen = c >= 0xf0 && c <= 0xf4 ? 3 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xc2 && c <= 0xdf ? 1 : 0;
  for (int k = 0; k < siguen; ++k)
    if (!Espera(terminal) || !LeerByte(terminal, c) || (c & 0xc0) != 0x80) return;
}

}  // namespace

void EsperarTecla(int terminal) {
  termios original;
  if (tcgetattr(terminal, &original) != 0) return;
  termios cruda = original;
  cruda.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Sin el control de flujo, Ctrl-S y Ctrl-Q llegan como teclas: el
  // terminal no se las traga ni para la salida con Ctrl-S.
  cruda.c_iflag &= ~static_cast<tcflag_t>(IXON);
  cruda.c_cc[VMIN] = 1;
  cruda.c_cc[VTIME] = 0;
  // Ctrl-Z es una tecla más, como para el "pause" de Windows.
  cruda.c_cc[VSUSP] = _POSIX_VDISABLE;

  int tubo[2];
  if (pipe(tubo) != 0) return;
  if (!SinEsperaNiHerencia(tubo[0]) || !SinEsperaNiHerencia(tubo[1])) {
    close(tubo[0]);
    close(tubo[1]);
    return;
  }
  tuboDeSenales = tubo[1];

  // Las acciones se cambian con las señales bloqueadas: ninguna llega con
  // unas cambiadas y otras no. Una heredada ignorada (como bajo nohup)
  // sigue ignorada: no corta la espera.
  ListarAtendidas();
  struct sigaction anotar {};
  anotar.sa_handler = Anotar;
  sigemptyset(&anotar.sa_mask);
  sigset_t previas;
  if (sigprocmask(SIG_BLOCK, &atendidas.conjunto, &previas) != 0) {
    tuboDeSenales = -1;
    close(tubo[0]);
    close(tubo[1]);
    return;
  }
  bool lista = true;
  for (int k = 0; lista && k < atendidas.cuantas; ++k) {
    const int s = atendidas.senal[k];
    lista = sigaction(s, nullptr, &atendidas.anterior[k]) == 0;
    if (lista && atendidas.anterior[k].sa_handler != SIG_IGN) {
      lista = sigaction(s, &anotar, nullptr) == 0;
      atendidas.propia[k] = lista;
    }
  }
  if (lista) lista = sigprocmask(SIG_SETMASK, &previas, nullptr) == 0;

  // Las señales que terminan o detienen al programa tras la espera.
  sigset_t despues;
  sigemptyset(&despues);
  bool crudo = false;
  while (lista) {
    unsigned char s;
    bool termina = false;
    while (read(tubo[0], &s, 1) == 1) {
      const int k = Indice(s);
      if (k >= 0 && Detiene(s)) {
        if (crudo) Devolver(terminal, original);
        crudo = false;
        Detenerse(k, anotar);
      } else if (s != SIGCONT) {
        sigaddset(&despues, s);
        termina = true;
      }
      // Tras SIGCONT (o al seguir tras detenerse) se vuelve al modo crudo.
    }
    if (termina) break;
    if (!crudo) {
      // En segundo plano, cambiar el terminal envía SIGTTOU: la señal se
      // atiende arriba, y detiene al programa hasta que vuelva al primero.
      if (tcsetattr(terminal, TCSANOW, &cruda) == 0) {
        crudo = true;
      } else if (errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    pollfd vigilados[2] = {{terminal, POLLIN, 0}, {tubo[0], POLLIN, 0}};
    const int listos = poll(vigilados, 2, -1);
    if (listos < 0 && errno == EINTR) continue;
    if (listos <= 0) break;
    // Una señal manda sobre la tecla, que queda para quien lea después.
    if (vigilados[1].revents & POLLIN) continue;
    if (vigilados[0].revents != 0) {
      LeerTecla(terminal);
      break;
    }
  }

  // Con las señales bloqueadas, ninguna se pierde entre devolver el
  // terminal y devolver sus acciones: la que llegue queda pendiente y, al
  // desbloquearse, hace lo que hacía antes de la pausa.
  sigprocmask(SIG_BLOCK, &atendidas.conjunto, nullptr);
  if (crudo) Devolver(terminal, original);
  for (int k = 0; k < atendidas.cuantas; ++k)
    if (atendidas.propia[k]) sigaction(atendidas.senal[k], &atendidas.anterior[k], nullptr);
  unsigned char s;
  while (read(tubo[0], &s, 1) == 1) sigaddset(&despues, s);
  tuboDeSenales = -1;
  close(tubo[0]);
  close(tubo[1]);
  for (int k = 0; k < atendidas.cuantas; ++k)
    if (sigismember(&despues, atendidas.senal[k]) == 1) raise(atendidas.senal[k]);
  sigprocmask(SIG_SETMASK, &previas, nullptr);
}

}  // namespace Unix
}  // namespace Consola
