#include "Terminal.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utmp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Proceso.h"

namespace {

using Reloj = std::chrono::steady_clock;

int MilisegundosHasta(Reloj::time_point limite) {
  const auto falta =
      std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now());
  return falta.count() > 0 ? static_cast<int>(falta.count()) : 0;
}

// Lo que dice /proc/PID/stat de un proceso: su estado ('\0' si ya no está)
// y su sesión.
struct Stat {
  char estado = '\0';
  pid_t sesion = -1;
};

Stat StatDe(pid_t proceso) {
  // Con read y no con un ifstream: si el proceso desaparece entre abrir y
  // leer, read da ESRCH, y el filebuf de libstdc++ lanzaría una excepción.
  Stat stat;
  const int fd = open(("/proc/" + std::to_string(proceso) + "/stat").c_str(), O_RDONLY);
  if (fd < 0) return stat;
  char bloque[512];
  const ssize_t n = read(fd, bloque, sizeof bloque - 1);
  close(fd);
  if (n <= 0) return stat;
  bloque[n] = '\0';
  // Tras el nombre entre paréntesis: el estado, el padre, el grupo y la
  // sesión.
  const char* cierre = std::strrchr(bloque, ')');
  char estado;
  long padre, grupo, sesion;
  if (cierre != nullptr &&
      std::sscanf(cierre + 1, " %c %ld %ld %ld", &estado, &padre, &grupo, &sesion) == 4) {
    stat.estado = estado;
    stat.sesion = static_cast<pid_t>(sesion);
  }
  return stat;
}

// Envía SIGKILL a cada proceso vivo (ni terminado ni sin recoger) de la
// sesión; devuelve a cuántos.
int MatarLaSesion(pid_t sesion) {
  int vivos = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  while (const dirent* entrada = readdir(proc)) {
    char* fin;
    const long pid = std::strtol(entrada->d_name, &fin, 10);
    if (*fin != '\0' || pid <= 0) continue;
    const Stat stat = StatDe(static_cast<pid_t>(pid));
    if (stat.sesion != sesion || stat.estado == 'Z' || stat.estado == 'X' || stat.estado == '\0')
      continue;
    kill(static_cast<pid_t>(pid), SIGKILL);
    ++vivos;
  }
  closedir(proc);
  return vivos;
}

}  // namespace

Terminal Terminal::Lanzar(const std::function<void()>& hijo, Juego juego) {
  Terminal t;
  t.Abrir(juego);
  if (t.hijo_ == 0) {
    hijo();
    std::fflush(stdout);
    _exit(0);
  }
  return t;
}

Terminal Terminal::Ejecutar(const std::vector<std::string>& orden,
                            const std::string& salida) {
  std::vector<char*> argv = Argumentos(orden);
  Terminal t;
  t.Abrir(Juego::Utf8);
  if (t.hijo_ == 0) {
    // Solo llamadas seguras tras fork: open, dup2, exec.
    if (!salida.empty()) {
      const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return t;
}

namespace {

// El intérprete de LanzarComoTrabajo, en el hijo: lo que hace bash con un
// trabajo en primer plano, con las órdenes fg y bg que le llegan por
// `ordenes`.
void Interpretar(const std::function<void()>& programa, int ordenes) {
  termios iniciales;
  tcgetattr(0, &iniciales);
  int aviso[2];
  if (pipe(aviso) != 0) _exit(1);
  const pid_t nieto = fork();
  if (nieto == 0) {
    // Solo empieza cuando ya está en primer plano.
    close(aviso[1]);
    close(ordenes);
    char orden;
    if (read(aviso[0], &orden, 1) != 1) _exit(1);
    programa();
    std::fflush(stdout);
    _exit(0);
  }
  close(aviso[0]);
  // Como un intérprete: en segundo plano puede seguir pasando el terminal
  // de un grupo a otro.
  signal(SIGTTOU, SIG_IGN);
  setpgid(nieto, nieto);
  tcsetpgrp(0, nieto);
  std::printf("[programa %d]", static_cast<int>(nieto));
  std::fflush(stdout);
  if (write(aviso[1], "y", 1) != 1) _exit(1);
  // Una sola espera para el trabajo y las órdenes de la prueba, que pueden
  // llegar corra o esté detenido: fg le da el terminal antes de seguirlo, bg
  // solo lo sigue, y quitárselo o dárselo lo deja donde está. Así ve también
  // un trabajo que muere mientras está detenido (kill %1).
  pollfd vigilado = {ordenes, POLLIN, 0};
  for (;;) {
    int estado;
    const pid_t visto = waitpid(nieto, &estado, WUNTRACED | WNOHANG);
    if (visto < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (visto == 0) {
      if (poll(&vigilado, 1, 5) == 1) {
        char orden;
        if (read(ordenes, &orden, 1) != 1) _exit(1);
        if (orden == 'f' || orden == 'd') tcsetpgrp(0, nieto);
        if (orden == 't') tcsetpgrp(0, getpgrp());
        if (orden == 'f' || orden == 'b') kill(-nieto, SIGCONT);
      }
      continue;
    }
    termios ahora;
    tcgetattr(0, &ahora);
    const char* como = MismosAjustes(iniciales, ahora) ? "igual" : "cambiado";
    // Como bash, toma otra vez el terminal; si el trabajo se detuvo o lo
    // terminó una señal, con su propio modo.
    tcsetpgrp(0, getpgrp());
    if (WIFSTOPPED(estado)) {
      // Su modo antes de decirlo: cuando la prueba lo lee, el terminal ya no
      // tiene el que dejó el programa, y esperar su modo tras fg espera el
      // que el programa pone otra vez.
      tcsetattr(0, TCSANOW, &iniciales);
      std::printf("[detenido por %d, %s]", WSTOPSIG(estado), como);
      std::fflush(stdout);
      continue;
    }
    const std::string resto = LoQueQueda(0);
    if (WIFSIGNALED(estado)) {
      std::printf("[muere por %d, %s, resto %s]", WTERMSIG(estado), como, resto.c_str());
      tcsetattr(0, TCSANOW, &iniciales);
    } else {
      std::printf("[sale con %d, %s, resto %s]", WEXITSTATUS(estado), como, resto.c_str());
    }
    std::fflush(stdout);
    return;
  }
}

}  // namespace

char EstadoDe(pid_t proceso) { return StatDe(proceso).estado; }

Terminal Terminal::LanzarComoTrabajo(const std::function<void()>& programa) {
  int ordenes[2];
  if (pipe2(ordenes, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  Terminal t = Lanzar([&] {
    close(ordenes[1]);
    Interpretar(programa, ordenes[0]);
  });
  close(ordenes[0]);
  t.ordenes_ = ordenes[1];
  return t;
}

void Terminal::Ordenar(char orden) {
  if (write(ordenes_, &orden, 1) != 1) ADD_FAILURE() << "sin orden al intérprete";
}

void Terminal::SeguirEnPrimerPlano() { Ordenar('f'); }

void Terminal::SeguirEnSegundoPlano() { Ordenar('b'); }

void Terminal::QuitarleElTerminal() { Ordenar('t'); }

void Terminal::DarleElTerminal() { Ordenar('d'); }

pid_t Terminal::PrimerPlano() const { return tcgetpgrp(maestro_); }

pid_t Terminal::Programa() {
  const std::string marca = "[programa ";
  if (!Esperar(marca)) return -1;
  const std::size_t numero = visto_.find(marca) + marca.size();
  if (!Esperar("]", numero)) return -1;
  return static_cast<pid_t>(std::stol(visto_.substr(numero)));
}

void Terminal::Abrir(Juego juego) {
  int esclavo = -1;
  if (openpty(&maestro_, &esclavo, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty");
  termios modo;
  tcgetattr(esclavo, &modo);
  if (juego == Juego::Utf8) {
    modo.c_iflag |= IUTF8;
  } else {
    modo.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
  }
  tcsetattr(esclavo, TCSANOW, &modo);
  // Antes de que el hijo exista: nada de lo que haga puede colarse aquí.
  tcgetattr(maestro_, &iniciales_);
  const pid_t prueba = getpid();
  hijo_ = fork();
  if (hijo_ < 0) throw std::runtime_error("fork");
  if (hijo_ == 0) {
    // Si la prueba muere sin destruir el terminal (el plazo de ctest la
    // mata), su hijo con ella: al morir quien abrió la sesión, el núcleo
    // cuelga el terminal y envía SIGHUP a su primer plano.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != prueba) _exit(125);
    close(maestro_);
    if (login_tty(esclavo) != 0) _exit(125);
    // Como el de una persona ante su terminal: cada señal con su acción por
    // omisión y ninguna bloqueada, aunque quien ejecuta las pruebas las
    // ignore (un `&` sin control de trabajos ignora SIGINT y SIGQUIT).
    struct sigaction omision {};
    omision.sa_handler = SIG_DFL;
    for (int senal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP})
      sigaction(senal, &omision, nullptr);
    sigset_t ninguna;
    sigemptyset(&ninguna);
    sigprocmask(SIG_SETMASK, &ninguna, nullptr);
    const rlimit sinCore = {0, 0};
    setrlimit(RLIMIT_CORE, &sinCore);
    return;
  }
  close(esclavo);
}

Terminal::Terminal(Terminal&& otro) noexcept
    : maestro_(otro.maestro_),
      ordenes_(otro.ordenes_),
      hijo_(otro.hijo_),
      estado_(otro.estado_),
      terminado_(otro.terminado_),
      iniciales_(otro.iniciales_),
      visto_(std::move(otro.visto_)) {
  otro.maestro_ = -1;
  otro.ordenes_ = -1;
  otro.hijo_ = -1;
}

Terminal::~Terminal() {
  Acabar();
  if (ordenes_ >= 0) close(ordenes_);
  if (maestro_ >= 0) close(maestro_);
}

void Terminal::Acabar() {
  if (hijo_ <= 0 || terminado_) return;
  // El hijo también por su número: aún puede no haber abierto su sesión (y
  // entonces no tiene hijos). Mientras no está recogido, su número es el de
  // su sesión y no el de otra: lo que se mata es suyo. Los que mueren se
  // quedan sin recoger un momento (sus padres ya no están: los recoge init).
  const auto limite = Reloj::now() + kPlazo;
  kill(hijo_, SIGKILL);
  while (MatarLaSesion(hijo_) > 0 && Reloj::now() < limite) poll(nullptr, 0, 1);
  while (waitpid(hijo_, &estado_, 0) < 0 && errno == EINTR) {
  }
  terminado_ = true;
}

void Terminal::Colgar() {
  close(maestro_);
  maestro_ = -1;
}

Terminal::Lectura Terminal::Leer(int milisegundos) {
  if (maestro_ < 0) {
    poll(nullptr, 0, milisegundos);
    return Lectura::Cerrado;
  }
  pollfd p{maestro_, POLLIN, 0};
  const int listos = poll(&p, 1, milisegundos);
  if (listos < 0) return errno == EINTR ? Lectura::Nada : Lectura::Cerrado;
  if (listos == 0) return Lectura::Nada;
  char bloque[4096];
  const ssize_t n = read(maestro_, bloque, sizeof bloque);
  if (n < 0 && errno == EINTR) return Lectura::Nada;
  // EIO: ya nadie tiene abierto el otro lado.
  if (n <= 0) return Lectura::Cerrado;
  visto_.append(bloque, static_cast<std::size_t>(n));
  return Lectura::Datos;
}

namespace {
// La prueba en la que una espera no llegó.
const ::testing::TestInfo* agotada = nullptr;
}  // namespace

bool PlazoAgotado() {
  const ::testing::TestInfo* enCurso = ::testing::UnitTest::GetInstance()->current_test_info();
  return enCurso != nullptr && enCurso == agotada;
}

void AgotarPlazo() { agotada = ::testing::UnitTest::GetInstance()->current_test_info(); }

Reloj::time_point Terminal::Limite(std::chrono::seconds plazo) {
  return PlazoAgotado() ? Reloj::now() : Reloj::now() + plazo;
}

void Terminal::NoLlego(const std::string& nunca, std::chrono::seconds plazo) {
  if (PlazoAgotado()) {
    ADD_FAILURE() << nunca << " (sin esperar: otra espera no llegó antes)";
  } else {
    // El final de la pantalla, donde está lo último que pasó.
    const std::size_t desde = visto_.size() > 2000 ? visto_.size() - 2000 : 0;
    ADD_FAILURE() << nunca << " (en " << plazo.count() << " s); en pantalla"
                  << (desde > 0 ? ", al final: " : ": ") << visto_.substr(desde);
  }
  AgotarPlazo();
}

bool Terminal::Esperar(const std::string& texto, std::size_t desde) {
  const auto limite = Limite(kPlazo);
  for (;;) {
    if (visto_.find(texto, desde) != std::string::npos) return true;
    const Lectura leida = Leer(MilisegundosHasta(limite));
    if (leida == Lectura::Datos) continue;
    if (leida == Lectura::Cerrado) {
      ADD_FAILURE() << "el terminal se cerró sin que saliera «" << texto
                    << "»; en pantalla: " << visto_;
      return false;
    }
    if (Reloj::now() >= limite) {
      NoLlego("nunca salió «" + texto + "» en la pantalla", kPlazo);
      return false;
    }
  }
}

bool Terminal::Hasta(const std::function<bool()>& listo, const std::string& nunca,
                     std::chrono::seconds plazo) {
  const auto limite = Limite(plazo);
  while (!listo()) {
    if (Reloj::now() >= limite) {
      NoLlego(nunca, plazo);
      return false;
    }
    // Lo que escriba el hijo no debe quedarse atascado en el terminal; la
    // espera corta entre miradas solo marca el paso.
    Leer(5);
  }
  return true;
}

termios Terminal::Ajustes() const {
  termios t{};
  tcgetattr(maestro_, &t);
  return t;
}

bool Terminal::EnCrudo() {
  return Hasta([this] { return !(Ajustes().c_lflag & ICANON); },
               "el terminal nunca quedó en crudo (sin modo canónico)");
}

bool Terminal::Bloqueado(pid_t proceso) {
  if (proceso == 0) proceso = hijo_;
  // Hasta que duerma o ya no esté (Z: terminado, sin recoger).
  char estado = '\0';
  const bool visto = Hasta(
      [proceso, &estado] {
        estado = EstadoDe(proceso);
        return estado == 'S' || estado == 'Z' || estado == '\0';
      },
      "el proceso " + std::to_string(proceso) + " nunca durmió en una espera");
  if (visto && estado != 'S')
    ADD_FAILURE() << "el proceso " << proceso << " terminó sin dormir en una espera";
  return visto && estado == 'S';
}

bool Terminal::Detenido(pid_t proceso) {
  return Hasta([proceso] { return EstadoDe(proceso) == 'T'; },
               "el proceso " + std::to_string(proceso) + " nunca se detuvo");
}

void Terminal::Teclear(const std::string& teclas) {
  std::size_t hecho = 0;
  while (hecho < teclas.size()) {
    const ssize_t n = write(maestro_, teclas.data() + hecho, teclas.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("write al terminal");
    hecho += static_cast<std::size_t>(n);
  }
}

bool Terminal::Vivo() {
  if (terminado_) return false;
  // Sin recogerlo aún (WNOWAIT): Acabar mata antes lo que quede de su
  // sesión.
  siginfo_t visto{};
  if (waitid(P_PID, static_cast<id_t>(hijo_), &visto, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == EINTR) return true;
    terminado_ = true;
    return false;
  }
  if (visto.si_pid != hijo_) return true;
  Acabar();
  return false;
}

bool Terminal::Detener() {
  if (kill(hijo_, SIGSTOP) != 0) return false;
  // SIGSTOP no se puede ignorar ni atender: el hijo se detiene en seguida,
  // o ya había muerto.
  const bool visto = Hasta([this] { return !Vivo() || EstadoDe(hijo_) == 'T'; },
                           "el hijo nunca se detuvo con SIGSTOP");
  return visto && !terminado_;
}

bool Terminal::SinLeer(int cuantos) {
  // El lado del hijo, abierto sin hacerlo terminal de control de nadie:
  // FIONREAD en el maestro contaría lo que escribe el hijo, no lo tecleado.
  const int esclavo = open(ptsname(maestro_), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (esclavo < 0) {
    ADD_FAILURE() << "sin el lado del hijo del terminal: " << std::strerror(errno);
    return false;
  }
  const bool visto = Hasta(
      [esclavo, cuantos] {
        int hay = -1;
        return ioctl(esclavo, FIONREAD, &hay) == 0 && hay == cuantos;
      },
      "la entrada del terminal nunca quedó con " + std::to_string(cuantos) +
          " bytes sin leer");
  close(esclavo);
  return visto;
}

int Terminal::Terminar(std::chrono::seconds plazo) {
  const auto limite = Limite(plazo);
  while (Vivo()) {
    if (Reloj::now() >= limite) {
      NoLlego("el hijo nunca terminó", plazo);
      Acabar();
      return estado_;
    }
    Leer(20);
  }
  // Lo que escribió antes de salir ya está entero en el terminal.
  while (Leer(100) == Lectura::Datos) {
  }
  return estado_;
}

std::string LoQueQueda(int fd) {
  termios ajustes;
  tcgetattr(fd, &ajustes);
  termios sinEspera = ajustes;
  sinEspera.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  sinEspera.c_cc[VMIN] = 0;
  sinEspera.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &sinEspera);
  std::string resto;
  char bloque[256];
  ssize_t n;
  while ((n = read(fd, bloque, sizeof bloque)) > 0)
    resto.append(bloque, static_cast<std::size_t>(n));
  tcsetattr(fd, TCSANOW, &ajustes);
  return resto;
}

bool MismosAjustes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VSUSP] == b.c_cc[VSUSP];
}

bool ModosIguales(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

std::string Eco(const std::string& teclas) {
  std::string eco;
  for (char c : teclas) {
    if (c == '\r' || c == '\n') {
      eco += "\r\n";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      eco += '^';
      eco += static_cast<char>(c + 0x40);
    } else {
      eco += c;
    }
  }
  return eco;
}
