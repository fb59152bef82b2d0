#include "Proceso.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

void Cerrar(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Tubo(int extremos[2]) {
  if (pipe2(extremos, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
}

}  // namespace

std::vector<std::string> OrdenDelPrograma() {
  std::vector<std::string> orden;
  if (const char* lanzador = std::getenv("CMATRIZ_LANZADOR")) {
    std::istringstream palabras(lanzador);
    for (std::string p; palabras >> p;) orden.push_back(p);
  }
  const char* programa = std::getenv("CMATRIZ_PROGRAMA");
  orden.push_back(programa != nullptr ? programa : CMATRIZ_PROGRAMA);
  return orden;
}

Ejecucion Ejecutar(const std::vector<std::string>& orden,
                   const std::string& entrada) {
  Opciones opciones;
  bool dada = false;
  opciones.entrada = [&](std::string& trozo) {
    if (dada) return false;
    trozo = entrada;
    dada = true;
    return true;
  };
  return Ejecutar(orden, std::move(opciones));
}

Ejecucion Ejecutar(const std::vector<std::string>& orden, Opciones opciones) {
  // Si el programa deja de leer, escribirle debe dar EPIPE, no matarnos.
  signal(SIGPIPE, SIG_IGN);
  int entrada[2] = {-1, -1}, salida[2] = {-1, -1}, errores[2] = {-1, -1};
  const bool tuboDeEntrada =
      !opciones.entradaCerrada && opciones.entradaDesde.empty();
  if (tuboDeEntrada) Tubo(entrada);
  if (opciones.entradaSinEspera && entrada[0] >= 0)
    fcntl(entrada[0], F_SETFL, O_NONBLOCK);
  int desde = opciones.entradaDesde.empty()
                  ? -1
                  : open(opciones.entradaDesde.c_str(), O_RDONLY | O_CLOEXEC);
  if (!opciones.entradaDesde.empty() && desde < 0)
    throw std::runtime_error("open " + opciones.entradaDesde);
  if (opciones.salida == Destino::Tubo || opciones.salida == Destino::TuboRoto)
    Tubo(salida);
  // Roto ya antes de que el hijo empiece: si el lector se fuera después, el
  // hijo podría escribir a tiempo y esperar después una entrada que calla.
  if (opciones.salida == Destino::TuboRoto) Cerrar(salida[0]);
  Tubo(errores);

  std::vector<char*> argv = Argumentos(orden);

  const pid_t hijo = fork();
  if (hijo < 0) throw std::runtime_error("fork");
  if (hijo == 0) {
    // Solo llamadas seguras tras fork: dup2, open, close, exec.
    signal(SIGPIPE, SIG_DFL);
    if (opciones.entradaCerrada) {
      close(0);
    } else if (desde >= 0) {
      dup2(desde, 0);
    } else {
      dup2(entrada[0], 0);
    }
    switch (opciones.salida) {
      case Destino::Tubo:
      case Destino::TuboRoto:
        dup2(salida[1], 1);
        break;
      case Destino::Llena: {
        const int llena = open("/dev/full", O_WRONLY);
        dup2(llena, 1);
        break;
      }
      case Destino::Cerrada:
        close(1);
        break;
    }
    dup2(errores[1], 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  Cerrar(entrada[0]);
  Cerrar(desde);
  Cerrar(salida[1]);
  Cerrar(errores[1]);
  if (entrada[1] >= 0) fcntl(entrada[1], F_SETFL, O_NONBLOCK);

  Ejecucion resultado;
  std::string pendiente;
  std::size_t enviado = 0;
  const auto limite = std::chrono::steady_clock::now() +
                      std::chrono::seconds(opciones.segundos);
  while (salida[0] >= 0 || errores[0] >= 0) {
    const bool aTiempo =
        !opciones.entradaMuda &&
        resultado.salida.find(opciones.entradaTras) != std::string::npos;
    if (entrada[1] >= 0 && enviado == pendiente.size() && aTiempo) {
      pendiente.clear();
      enviado = 0;
      if (!opciones.entrada || !opciones.entrada(pendiente)) Cerrar(entrada[1]);
    }
    // Sin nada que enviar, el tubo de la entrada no se vigila.
    pollfd vigilados[3] = {{salida[0], POLLIN, 0},
                           {errores[0], POLLIN, 0},
                           {enviado < pendiente.size() ? entrada[1] : -1, POLLOUT, 0}};
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(
        limite - std::chrono::steady_clock::now());
    if (falta.count() <= 0) {
      resultado.agotado = true;
      kill(hijo, SIGKILL);
      break;
    }
    if (poll(vigilados, 3, static_cast<int>(falta.count())) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    std::string* destinos[2] = {&resultado.salida, &resultado.errores};
    int* fds[2] = {&salida[0], &errores[0]};
    for (int k = 0; k < 2; ++k) {
      if (vigilados[k].revents == 0) continue;
      char bloque[65536];
      const ssize_t n = read(*fds[k], bloque, sizeof bloque);
      if (n > 0) {
        destinos[k]->append(bloque, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        Cerrar(*fds[k]);
      }
    }
    if (vigilados[2].revents & (POLLERR | POLLHUP)) {
      Cerrar(entrada[1]);
    } else if (vigilados[2].revents & POLLOUT) {
      const ssize_t n = write(entrada[1], pendiente.data() + enviado,
                              pendiente.size() - enviado);
      if (n > 0) enviado += static_cast<std::size_t>(n);
      if (n < 0 && errno == EPIPE) Cerrar(entrada[1]);
    }
  }
  Cerrar(entrada[1]);
  Cerrar(salida[0]);
  Cerrar(errores[0]);

  int estado = 0;
  rusage uso{};
  while (wait4(hijo, &estado, 0, &uso) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(estado)) resultado.codigo = WEXITSTATUS(estado);
  if (WIFSIGNALED(estado)) resultado.senal = WTERMSIG(estado);
  resultado.memoriaMaximaKiB = uso.ru_maxrss;
  return resultado;
}
