#include "Consola.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace Consola {

#ifdef _WIN32

namespace {

void IgnorarTuboRoto() {}

int LeerEntrada(char* destino, int cuantos) {
  // En modo texto, como la consola: CR LF llega como LF y Ctrl-Z es el fin.
  return _read(0, destino, static_cast<unsigned>(cuantos));
}

}  // namespace

void Pausa() {
  // Sin este vaciado, con la salida redirigida la última fila del producto
  // llegaría después del aviso de "pause".
  std::cout.flush();
  std::system("pause");
}

#else

namespace {

void IgnorarTuboRoto() { signal(SIGPIPE, SIG_IGN); }

int LeerEntrada(char* destino, int cuantos) {
  ssize_t n;
  do {
    n = read(STDIN_FILENO, destino, static_cast<std::size_t>(cuantos));
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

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

void Pausa() {
  std::cout.flush();
  std::cout << "Presione una tecla para continuar . . . " << std::flush;
  if (std::cout.good() && isatty(STDIN_FILENO)) EsperarTecla(STDIN_FILENO);
  std::cout << std::endl;
}

#endif

Flujos::Flujos() : anterior_(std::cin.rdbuf(this)) { IgnorarTuboRoto(); }

Flujos::~Flujos() { std::cin.rdbuf(anterior_); }

Flujos::int_type Flujos::underflow() {
  // En un terminal cada lectura trae una línea; de un tubo o un fichero,
  // lo que haya, sin esperar a llenar el búfer.
  const int n = LeerEntrada(bufer_, static_cast<int>(sizeof bufer_));
  if (n <= 0) return traits_type::eof();
  setg(bufer_, bufer_, bufer_ + n);
  return traits_type::to_int_type(bufer_[0]);
}

bool SalidaCorrecta() {
  std::cout.flush();
  const bool escrita = std::cout.good();
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && escrita;
}

}  // namespace Consola
