#include "Consola.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifndef _WIN32
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace Consola {

#ifdef _WIN32

void Preparar() {}

void Pausa() {
  // Sin este vaciado, con la salida redirigida la última fila del producto
  // llegaría después del aviso de "pause".
  std::cout.flush();
  std::system("pause");
}

#else

namespace {

// Las señales con que se corta la espera desde el teclado o desde fuera.
// Mientras se espera llegan por un descriptor, para devolver antes el
// terminal a su estado y terminar después como esa señal manda.
sigset_t SenalesDeCorte() {
  sigset_t senales;
  sigemptyset(&senales);
  sigaddset(&senales, SIGINT);
  sigaddset(&senales, SIGQUIT);
  sigaddset(&senales, SIGHUP);
  sigaddset(&senales, SIGTERM);
  return senales;
}

void EsperarTecla(int terminal) {
  termios original;
  if (tcgetattr(terminal, &original) != 0) return;

  const sigset_t corte = SenalesDeCorte();
  sigset_t previas;
  sigprocmask(SIG_BLOCK, &corte, &previas);
  const int senales = signalfd(-1, &corte, SFD_CLOEXEC);

  termios cruda = original;
  cruda.c_lflag &= ~(ICANON | ECHO);
  cruda.c_cc[VMIN] = 1;
  cruda.c_cc[VTIME] = 0;
  // Ctrl-Z es una tecla más: suspendido, el terminal quedaría en crudo.
  cruda.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(terminal, TCSANOW, &cruda);

  int recibida = 0;
  pollfd vigilados[2] = {{terminal, POLLIN, 0}, {senales, POLLIN, 0}};
  const nfds_t cuantos = senales >= 0 ? 2 : 1;
  int listos;
  do {
    listos = poll(vigilados, cuantos, -1);
  } while (listos < 0 && errno == EINTR);
  if (listos > 0 && cuantos == 2 && (vigilados[1].revents & POLLIN)) {
    signalfd_siginfo info;
    if (read(senales, &info, sizeof info) == sizeof info)
      recibida = static_cast<int>(info.ssi_signo);
  } else if (listos > 0) {
    // Una tecla puede llegar en varios bytes (flechas, letras acentuadas):
    // se leen todos de una vez para que no los reciba quien venga después.
    char tecla[64];
    (void)!read(terminal, tecla, sizeof tecla);
  }

  tcsetattr(terminal, TCSANOW, &original);
  if (senales >= 0) close(senales);
  if (recibida != 0) {
    signal(recibida, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previas, nullptr);
    raise(recibida);
  }
  sigprocmask(SIG_SETMASK, &previas, nullptr);
}

}  // namespace

void Preparar() { signal(SIGPIPE, SIG_IGN); }

void Pausa() {
  std::cout.flush();
  std::cout << "Presione una tecla para continuar . . . " << std::flush;
  if (std::cout.good() && isatty(STDIN_FILENO)) EsperarTecla(STDIN_FILENO);
  std::cout << std::endl;
}

#endif

bool SalidaCorrecta() {
  std::cout.flush();
  const bool escrita = std::cout.good();
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && escrita;
}

}  // namespace Consola
