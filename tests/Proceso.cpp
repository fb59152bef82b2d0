#include "Proceso.h"

#include <gtest/gtest.h>

#include "AvisoDeLaPausa.h"
#include "Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// Resetting to -1 makes a second call harmless, and poll ignores negative descriptors, so closed
// ends can stay in its array.
void Cerrar(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Without O_CLOEXEC the program would inherit the writing end of its own input and never see end
// of file. The copies dup2 puts on 0, 1 and 2 do not carry the flag.
void Tubo(int extremos[2]) {
  if (pipe2(extremos, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
}

// Llena el tubo hasta que ya no cabe nada sin esperar; devuelve cuánto.
std::size_t Llenar(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  // Linux writes up to 4096 bytes to a pipe whole or not at all, so a 65536-byte pipe takes
  // sixteen blocks and the seventeenth gives EAGAIN.
  const std::string bloque(4096, 'x');
  std::size_t relleno = 0;
  for (;;) {
    const ssize_t n = write(fd, bloque.data(), bloque.size());
    if (n > 0) {
      relleno += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return relleno;
    }
  }
}

// Una ejecución que no acabó en su plazo: el fallo, con el estado que no
// llegó y el final de lo que escribió.
void NoTermino(Ejecucion& resultado, const std::string& nunca, const Opciones& opciones) {
  resultado.agotado = true;
  const std::string& salida = resultado.salida;
  ADD_FAILURE() << "el programa " << nunca
                << (PlazoAgotado() ? " (sin esperar: otra espera no llegó antes)"
                                   : " (en " + std::to_string(opciones.segundos) + " s)")
                << "; el final de su salida: "
                << salida.substr(salida.size() > 300 ? salida.size() - 300 : 0)
                << "; sus errores: " << resultado.errores.substr(0, 300);
  AgotarPlazo();
}

void Limitar(int recurso, rlim_t valor) {
  const rlimit limite = {valor, valor};
  // Runs in the forked child, so it leaves with _exit and does not throw; 126 stays distinct from
  // the 127 of a failed exec.
  if (setrlimit(recurso, &limite) != 0) _exit(126);
}

}  // namespace

DirectorioTemporal::DirectorioTemporal() {
  // mkdtemp replaces the X's in place, hence a writable array.
  char plantilla[] = "/tmp/cmatriz-prueba-XXXXXX";
  if (mkdtemp(plantilla) == nullptr) throw std::runtime_error("mkdtemp");
  ruta_ = plantilla;
}

DirectorioTemporal::~DirectorioTemporal() {
  std::error_code error;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(ruta_, error);
}

bool DuermeOTermino(int pid) {
  const char estado = EstadoDe(pid);
  return estado == 'S' || estado == 'Z' || estado == 'X' || estado == '\0';
}

std::vector<std::string> OrdenDelPrograma() {
  std::vector<std::string> orden;
  if (const char* lanzador = std::getenv("CMATRIZ_LANZADOR")) {
    std::istringstream palabras(lanzador);
    // Splits on whitespace only; quotes do not group words.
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
  // Captures by reference, which holds because the other Ejecutar returns before these locals die.
  // The first call hands over the whole text, the second signals the end.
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
  const bool tuboDeEntrada = !opciones.entradaCerrada && opciones.entradaDesde.empty() &&
                             opciones.descriptorDeEntrada < 0;
  if (tuboDeEntrada) Tubo(entrada);
  if (opciones.entradaSinEspera && entrada[0] >= 0)
    fcntl(entrada[0], F_SETFL, O_NONBLOCK);
  int desde = opciones.entradaDesde.empty()
                  ? -1
                  : open(opciones.entradaDesde.c_str(), O_RDONLY | O_CLOEXEC);
  if (!opciones.entradaDesde.empty() && desde < 0)
    throw std::runtime_error("open " + opciones.entradaDesde);
  if (opciones.salida == Destino::Tubo || opciones.salida == Destino::TuboRoto ||
      opciones.salida == Destino::TuboLlenoSinEspera)
    Tubo(salida);
  Ejecucion resultado;
  // El O_NONBLOCK es del fichero abierto: el hijo lo hereda con el tubo.
  if (opciones.salida == Destino::TuboLlenoSinEspera) resultado.relleno = Llenar(salida[1]);
  // Roto ya antes de que el hijo empiece: si el lector se fuera después, el
  // hijo podría escribir a tiempo y esperar después una entrada que calla.
  if (opciones.salida == Destino::TuboRoto) Cerrar(salida[0]);
  Tubo(errores);
  if (opciones.erroresLlenosSinEspera) resultado.rellenoDeErrores = Llenar(errores[1]);

  std::vector<char*> argv = Argumentos(orden);

  const pid_t hijo = fork();
  if (hijo < 0) throw std::runtime_error("fork");
  if (hijo == 0) {
    // Solo llamadas seguras tras fork: dup2, open, close, exec.
    signal(SIGPIPE, SIG_DFL);
    if (opciones.entradaCerrada) {
      close(0);
    } else if (opciones.descriptorDeEntrada >= 0) {
      dup2(opciones.descriptorDeEntrada, 0);
    } else if (desde >= 0) {
      dup2(desde, 0);
    } else {
      dup2(entrada[0], 0);
    }
    switch (opciones.salida) {
      case Destino::Tubo:
      case Destino::TuboRoto:
      case Destino::TuboLlenoSinEspera:
        dup2(salida[1], 1);
        break;
      case Destino::Fichero: {
        const int fichero =
            open(opciones.fichero.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fichero < 0) _exit(126);
        dup2(fichero, 1);
        break;
      }
      case Destino::Llena: {
        const int llena = open("/dev/full", O_WRONLY);
        dup2(llena, 1);
        break;
      }
      case Destino::Cerrada:
        close(1);
        break;
      case Destino::Descriptor:
        dup2(opciones.descriptorDeSalida, 1);
        break;
    }
    dup2(errores[1], 2);
    if (opciones.pilaKiB > 0) Limitar(RLIMIT_STACK, static_cast<rlim_t>(opciones.pilaKiB) * 1024);
    if (opciones.limiteDeFichero > 0)
      Limitar(RLIMIT_FSIZE, static_cast<rlim_t>(opciones.limiteDeFichero));
    if (opciones.sinDescriptores) Limitar(RLIMIT_NOFILE, 0);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  Cerrar(entrada[0]);
  Cerrar(desde);
  Cerrar(salida[1]);
  Cerrar(errores[1]);
  if (entrada[1] >= 0) fcntl(entrada[1], F_SETFL, O_NONBLOCK);

  bool leyendoSalida =
      opciones.salida != Destino::TuboLlenoSinEspera && !opciones.erroresLlenosSinEspera;
  std::string pendiente;
  std::size_t enviado = 0;
  const auto limite =
      std::chrono::steady_clock::now() +
      std::chrono::seconds(PlazoAgotado() ? 0 : opciones.segundos);
  while (salida[0] >= 0 || errores[0] >= 0) {
    // Con entradaTras, la entrada llega cuando el programa, tras escribir el
    // texto, ya duerme esperándola. Hasta verlo dormido, una espera corta
    // entre miradas solo marca el paso.
    const bool visto = !opciones.entradaMuda &&
                       resultado.salida.find(opciones.entradaTras) != std::string::npos;
    const bool aTiempo = visto && (opciones.entradaTras.empty() || DuermeOTermino(hijo));
    if (entrada[1] >= 0 && enviado == pendiente.size() && visto && !aTiempo &&
        std::chrono::steady_clock::now() < limite) {
      poll(nullptr, 0, 5);
      continue;
    }
    if (entrada[1] >= 0 && enviado == pendiente.size() && aTiempo) {
      pendiente.clear();
      enviado = 0;
      const bool sigue = opciones.entrada && opciones.entrada(pendiente);
      const bool espera = opciones.entradaAbiertaHastaLaPausa &&
                          resultado.salida.find(kAvisoDeLaPausa) == std::string::npos;
      if (!sigue && !espera) Cerrar(entrada[1]);
    }
    // El tubo lleno (de la salida o de los errores) no se lee hasta que el
    // programa duerme esperándolo: su primera escritura ya ha dado EAGAIN.
    // Entre miradas, una espera corta solo marca el paso.
    if (!leyendoSalida) leyendoSalida = DuermeOTermino(hijo);
    if (!leyendoSalida && std::chrono::steady_clock::now() < limite) {
      poll(nullptr, 0, 5);
      continue;
    }
    // Sin nada que enviar, el tubo de la entrada no se vigila.
    pollfd vigilados[3] = {{salida[0], POLLIN, 0},
                           {errores[0], POLLIN, 0},
                           {enviado < pendiente.size() ? entrada[1] : -1, POLLOUT, 0}};
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(
        limite - std::chrono::steady_clock::now());
    if (falta.count() <= 0) {
      // Lo que esperaba aún: lo dice el fallo.
      const bool tras = entrada[1] >= 0 && !opciones.entradaTras.empty();
      const std::string nunca =
          tras && !visto    ? "nunca escribió «" + opciones.entradaTras + "»"
          : tras && !aTiempo ? "nunca durmió esperando la entrada tras «" +
                                   opciones.entradaTras + "»"
          : !leyendoSalida   ? "nunca durmió ante su salida llena"
                             : "nunca terminó";
      NoTermino(resultado, nunca, opciones);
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

  // Cerradas su salida y sus errores, hasta que termina, en el mismo plazo.
  int estado = 0;
  rusage uso{};
  for (;;) {
    const pid_t visto = wait4(hijo, &estado, resultado.agotado ? 0 : WNOHANG, &uso);
    if (visto == hijo || (visto < 0 && errno != EINTR)) break;
    if (visto == 0 && std::chrono::steady_clock::now() >= limite) {
      NoTermino(resultado, "nunca terminó tras cerrar su salida", opciones);
      kill(hijo, SIGKILL);
    } else if (visto == 0) {
      poll(nullptr, 0, 1);
    }
  }
  if (WIFEXITED(estado)) resultado.codigo = WEXITSTATUS(estado);
  if (WIFSIGNALED(estado)) resultado.senal = WTERMSIG(estado);
  resultado.memoriaMaximaKiB = uso.ru_maxrss;
  resultado.segundosDeCpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                            static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
  return resultado;
}
