// La consola de los sistemas POSIX (Linux, macOS, los BSD): sin una orden
// "pause", la pausa es propia y usa solo interfaces de POSIX.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

#include "Consola.h"
#include "Plataforma.h"

namespace Consola {

namespace Plataforma {

void PrepararSalida() { signal(SIGPIPE, SIG_IGN); }

int LeerEntrada(char* destino, int cuantos) {
  return static_cast<int>(read(STDIN_FILENO, destino, static_cast<std::size_t>(cuantos)));
}

bool EsperarEntrada() {
  pollfd entrada = {STDIN_FILENO, POLLIN, 0};
  int listos;
  do {
    listos = poll(&entrada, 1, -1);
  } while (listos < 0 && errno == EINTR);
  return listos > 0;
}

int Escribir(int descriptor, const char* datos, int cuantos) {
  return static_cast<int>(write(descriptor, datos, static_cast<std::size_t>(cuantos)));
}

}  // namespace Plataforma

namespace {

// Las señales con que se corta la espera desde el teclado o desde fuera.
// Mientras se espera, su manejador solo las anota en un tubo: así el
// terminal vuelve a su estado antes de que la señal haga lo que haría.
constexpr int kSenalesDeCorte[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr int kCuantasSenales =
    static_cast<int>(sizeof kSenalesDeCorte / sizeof kSenalesDeCorte[0]);

// El extremo de escritura, solo durante la espera. Lo lee el manejador de
// señales, y ahí solo está definido leer un volatile std::sig_atomic_t (o
// un atómico sin cerrojos).
volatile std::sig_atomic_t tuboDeSenales = -1;

void AnotarSenal(int senal) {
  const int error = errno;
  const unsigned char byte = static_cast<unsigned char>(senal);
  (void)!write(tuboDeSenales, &byte, 1);
  errno = error;
}

sigset_t ConjuntoDeCorte() {
  sigset_t conjunto;
  sigemptyset(&conjunto);
  for (int senal : kSenalesDeCorte) sigaddset(&conjunto, senal);
  return conjunto;
}

bool SinEsperaNiHerencia(int fd) {
  const int estado = fcntl(fd, F_GETFL);
  return estado >= 0 && fcntl(fd, F_SETFL, estado | O_NONBLOCK) == 0 &&
         fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

void EsperarTecla(int terminal) {
  termios original;
  if (tcgetattr(terminal, &original) != 0) return;
  int tubo[2];
  if (pipe(tubo) != 0) return;
  if (!SinEsperaNiHerencia(tubo[0]) || !SinEsperaNiHerencia(tubo[1])) {
    close(tubo[0]);
    close(tubo[1]);
    return;
  }
  tuboDeSenales = tubo[1];

  // Una señal que el programa heredó ignorada (como bajo nohup) sigue
  // ignorada: no corta la espera.
  struct sigaction anteriores[kCuantasSenales];
  struct sigaction anotar {};
  anotar.sa_handler = AnotarSenal;
  sigemptyset(&anotar.sa_mask);
  for (int k = 0; k < kCuantasSenales; ++k) {
    sigaction(kSenalesDeCorte[k], nullptr, &anteriores[k]);
    if (anteriores[k].sa_handler != SIG_IGN)
      sigaction(kSenalesDeCorte[k], &anotar, nullptr);
  }

  termios cruda = original;
  cruda.c_lflag &= ~(ICANON | ECHO);
  // Sin el control de flujo, Ctrl-S y Ctrl-Q llegan como teclas: el
  // terminal no se las traga ni para la salida con Ctrl-S.
  cruda.c_iflag &= ~IXON;
  cruda.c_cc[VMIN] = 1;
  cruda.c_cc[VTIME] = 0;
  // Ctrl-Z es una tecla más: suspendido, el terminal quedaría en crudo.
  cruda.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(terminal, TCSANOW, &cruda);

  pollfd vigilados[2] = {{terminal, POLLIN, 0}, {tubo[0], POLLIN, 0}};
  int listos;
  do {
    listos = poll(vigilados, 2, -1);
  } while (listos < 0 && errno == EINTR);
  if (listos > 0 && vigilados[0].revents != 0 &&
      !(vigilados[1].revents & POLLIN)) {
    // Una tecla puede llegar en varios bytes (flechas, letras acentuadas):
    // se leen todos de una vez para que no los reciba quien venga después.
    char tecla[64];
    (void)!read(terminal, tecla, sizeof tecla);
  }

  // TCSANOW y no TCSAFLUSH: lo que quede tecleado (el resto de un pegado,
  // la tecla que esperaba cuando llegó una señal) es de quien lea después.
  // Con las señales bloqueadas, ninguna se pierde entre devolver el
  // terminal y devolver sus acciones: la que llegue queda pendiente y, al
  // desbloquearse, hace lo que hacía antes de la pausa.
  const sigset_t corte = ConjuntoDeCorte();
  sigset_t previas;
  sigprocmask(SIG_BLOCK, &corte, &previas);
  tcsetattr(terminal, TCSANOW, &original);
  for (int k = 0; k < kCuantasSenales; ++k)
    sigaction(kSenalesDeCorte[k], &anteriores[k], nullptr);
  unsigned char recibida;
  while (read(tubo[0], &recibida, 1) == 1) raise(recibida);
  tuboDeSenales = -1;
  close(tubo[0]);
  close(tubo[1]);
  sigprocmask(SIG_SETMASK, &previas, nullptr);
}

}  // namespace

// El aviso va al mismo búfer, tras lo pendiente: sale en su orden, en una
// sola escritura con la última fila.
void Pausa() {
  Escribir("Presione una tecla para continuar . . . ");
  if (SalidaCorrecta() && isatty(STDIN_FILENO)) EsperarTecla(STDIN_FILENO);
  NuevaLinea();
}

}  // namespace Consola
