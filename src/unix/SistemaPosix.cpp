#include "SistemaPosix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "Espera.h"

namespace Consola {

namespace {

int Descriptor(Canal canal) { return canal == Canal::Salida ? STDOUT_FILENO : STDERR_FILENO; }

// Espera a que el descriptor esté listo para `eventos`; false con el motivo
// en errno si poll no puede (por ejemplo, con RLIMIT_NOFILE a 0).
bool EsperarDescriptor(int descriptor, short eventos) {
  pollfd vigilado = {descriptor, eventos, 0};
  int listos;
  do {
    listos = poll(&vigilado, 1, -1);
  } while (listos < 0 && errno == EINTR);
  return listos > 0;
}

}  // namespace

int SistemaPosix::Leer(char* destino, int cuantos) {
  const int n = static_cast<int>(read(STDIN_FILENO, destino, static_cast<std::size_t>(cuantos)));
  // EBADF es dos cosas: sin descriptor 0 (cerrado, <&-) no hay entrada, como
  // con una vacía; uno abierto solo para escribir (0>/dev/null, o nohup ante
  // un terminal) es una entrada que no se puede leer, un error. F_GETFD solo
  // falla si no existe; si sale bien, errno puede haber cambiado igual.
  if (n < 0 && errno == EBADF) {
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) return 0;
    errno = EBADF;
  }
  return n;
}

bool SistemaPosix::EsperarEntrada() { return EsperarDescriptor(STDIN_FILENO, POLLIN); }

int SistemaPosix::Escribir(Canal canal, const char* datos, int cuantos) {
  return static_cast<int>(write(Descriptor(canal), datos, static_cast<std::size_t>(cuantos)));
}

bool SistemaPosix::EsperarSalida(Canal canal) {
  return EsperarDescriptor(Descriptor(canal), POLLOUT);
}

bool SistemaPosix::EntradaEsTerminal() { return isatty(STDIN_FILENO) == 1; }

void SistemaPosix::EsperarTecla() { Unix::EsperarTecla(STDIN_FILENO); }

namespace {

// Sin constructor ni destructor que ejecutar: listo antes de main.
SistemaPosix delProceso;
bool preparado = false;

}  // namespace

// Un tubo roto y un fichero que pasa del tamaño permitido (ulimit -f) son
// errores de escritura (EPIPE, EFBIG) que el programa dice, no una muerte
// por SIGPIPE o SIGXFSZ.
Sistema& SistemaDelProceso() {
  if (!preparado) {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    preparado = true;
  }
  return delProceso;
}

}  // namespace Consola
