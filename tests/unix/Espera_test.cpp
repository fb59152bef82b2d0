// La pausa de POSIX ante un terminal de verdad: un pseudoterminal cuyo otro
// lado maneja la prueba, como lo haría una persona con su teclado, y un
// intérprete de órdenes con control de trabajos que hace lo que bash.
#include "Consola.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AvisoDeLaPausa.h"
#include "Terminal.h"
#include "unix/Espera.h"

namespace {

// Cada caso de las tablas se muestra por su nombre en un fallo.
template <typename Caso, typename = decltype(std::declval<const Caso&>().nombre)>
std::ostream& operator<<(std::ostream& os, const Caso& caso) {
  return os << caso.nombre;
}

std::string Numero(int n) { return std::to_string(n); }

// Cuántos bytes ha devuelto read a un proceso (rchar de /proc).
long long BytesLeidos(pid_t proceso) {
  std::ifstream io("/proc/" + Numero(proceso) + "/io");
  for (std::string campo; io >> campo;) {
    long long valor;
    if (!(io >> valor)) break;
    if (campo == "rchar:") return valor;
  }
  return -1;
}

// Espera la parada siguiente de un proceso retenido con ptrace, que llega
// en seguida; false, con el fallo dicho, si no llega en el plazo.
bool ParadaDePtrace(pid_t proceso, int& estado) {
  const auto limite = std::chrono::steady_clock::now() +
                      (PlazoAgotado() ? std::chrono::seconds(0) : Terminal::kPlazo);
  while (waitpid(proceso, &estado, __WALL | WNOHANG) != proceso) {
    if (std::chrono::steady_clock::now() >= limite) {
      ADD_FAILURE() << "el proceso " << proceso << " nunca se paró ante ptrace";
      AgotarPlazo();
      return false;
    }
    poll(nullptr, 0, 1);
  }
  return true;
}

// La pausa del programa, con la consola del programa: la entrada y la
// salida estándar del proceso.
void PausaDelPrograma() {
  Consola::Flujos flujos;
  Consola::Pausa();
}

// Hace la espera con el terminal como entrada y después escribe si el
// terminal quedó como estaba y lo que quedó sin leer.
void Informe(const std::function<void()>& espera) {
  termios antes, despues;
  tcgetattr(0, &antes);
  espera();
  tcgetattr(0, &despues);
  std::printf("[%s, resto %s]", MismosAjustes(antes, despues) ? "igual" : "cambiado",
              LoQueQueda(0).c_str());
  std::fflush(stdout);
}

void PausaEInforme() { Informe(PausaDelPrograma); }

const std::string kDespues = "\r\n[igual, resto ";

// Un hijo que hace la pausa solo cuando la prueba ya tecleó `teclas` y vio
// su eco: lo tecleado espera entero en el terminal antes de que empiece.
Terminal TeclearAntesDeLaPausa(const std::string& teclas,
                               Terminal::Juego juego = Terminal::Juego::Utf8) {
  int aviso[2];
  if (pipe(aviso) != 0) std::abort();
  Terminal t = Terminal::Lanzar(
      [&] {
        close(aviso[1]);
        char orden;
        if (read(aviso[0], &orden, 1) != 1) _exit(1);
        PausaEInforme();
      },
      juego);
  close(aviso[0]);
  t.Teclear(teclas);
  const bool visto = t.Esperar(Eco(teclas));
  EXPECT_TRUE(visto) << "sin el eco de lo tecleado";
  if (write(aviso[1], "y", 1) != 1) ADD_FAILURE() << "sin aviso al hijo";
  close(aviso[1]);
  return t;
}

// Lo que sale en la pantalla de lo que quedó para quien lea después: un
// Intro tecleado queda como LF, que sale como CR LF.
std::string EnPantalla(const std::string& resto) {
  std::string pantalla;
  for (char c : resto) pantalla += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return pantalla;
}

struct CasoPausa {
  const char* nombre;
  std::string teclas;
  int terminaPor;  // 0: sale con estado 0; si no, muere por esa señal
};

class Pausa : public ::testing::TestWithParam<CasoPausa> {};

// La pausa espera una tecla en crudo, sin eco, y devuelve el terminal como
// estaba, también cuando la tecla es la de una señal.
TEST_P(Pausa, EsperaUnaTeclaYDevuelveElTerminalComoEstaba) {
  const CasoPausa& caso = GetParam();
  Terminal t = Terminal::Lanzar(PausaEInforme);
  // El terminal tiene el control de flujo de siempre: Ctrl-S y Ctrl-Q solo
  // llegan a la pausa si ella lo quita mientras espera.
  ASSERT_TRUE(t.Iniciales().c_iflag & IXON);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  EXPECT_FALSE(t.Ajustes().c_lflag & ECHO);
  // Sin tecla, la pausa sigue esperando.
  ASSERT_TRUE(t.Bloqueado());

  t.Teclear(caso.teclas);
  const int estado = t.Terminar();

  if (caso.terminaPor == 0) {
    ASSERT_TRUE(WIFEXITED(estado));
    // Ni eco de la tecla ni restos de ella para quien lea después.
    EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + kDespues + "]");
  } else {
    ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
    EXPECT_EQ(WTERMSIG(estado), caso.terminaPor);
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Salidas, Pausa,
    ::testing::Values(CasoPausa{"Tecla", "x", 0}, CasoPausa{"Intro", "\r", 0},
                      CasoPausa{"Flecha", "\x1b[A", 0}, CasoPausa{"F5", "\x1b[15~", 0},
                      CasoPausa{"Enie", "\xc3\xb1", 0}, CasoPausa{"CtrlZ", "\x1a", 0},
                      CasoPausa{"CtrlD", "\x04", 0}, CasoPausa{"CtrlS", "\x13", 0},
                      CasoPausa{"CtrlQ", "\x11", 0}, CasoPausa{"CtrlC", "\x03", SIGINT},
                      CasoPausa{"CtrlBarra", "\x1c", SIGQUIT}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Una tecla es lo que envía el terminal al pulsarla, entera: la pausa la
// toma y deja lo que venga detrás, byte a byte, para quien lea después.
// Todo espera ya en el terminal cuando empieza la pausa, como en un pegado.
struct CasoTecla {
  const char* nombre;
  std::string tecla;
  std::string detras;
  Terminal::Juego juego = Terminal::Juego::Utf8;
};

class UnaTecla : public ::testing::TestWithParam<CasoTecla> {};

TEST_P(UnaTecla, LoQueVieneDetrasQuedaParaQuienLeaDespues) {
  const CasoTecla& caso = GetParam();
  Terminal t = TeclearAntesDeLaPausa(caso.tecla + caso.detras, caso.juego);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), Eco(caso.tecla + caso.detras) + kAvisoDeLaPausa + kDespues +
                           EnPantalla(caso.detras) + "]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

std::string Pegado() {
  std::string pegado;
  for (int k = 2; k <= 70; ++k) pegado += Numero(k) + " ";
  return pegado;
}

constexpr auto kUnByte = Terminal::Juego::UnByte;

// Cuáles de los bytes son la tecla lo prueba la tabla de su gramática
// (tests/Tecla_test.cpp), sin terminal. Aquí, ante uno de verdad, una tecla
// de cada clase con lo que viene detrás, todo en una escritura: lo que la
// pausa no toma queda en el terminal, byte a byte, para quien lea después.
INSTANTIATE_TEST_SUITE_P(
    Teclas, UnaTecla,
    ::testing::Values(
        CasoTecla{"LetraYUnaOrden", "x", "echo PASTED\r"},
        CasoTecla{"PegadoLargo", "1", " " + Pegado()},
        CasoTecla{"Flecha", "\x1b[A", "abc"},
        CasoTecla{"FlechaYFlecha", "\x1b[B", "\x1b[A"},
        CasoTecla{"AltArribaDeRxvt", "\x1b\x1b[A", "abc"},
        CasoTecla{"ColorDelFondo", "\x1b]11;rgb:0000/0000/0000\x1b\\", "abc"},
        CasoTecla{"AltX", "\x1bx", "abc"},
        CasoTecla{"Enie", "\xc3\xb1", "abc"},
        CasoTecla{"Emoji", "\xf0\x9f\x98\x80", "abc"},
        CasoTecla{"EnieEnLatin1", "\xf1", "abc", kUnByte},
        CasoTecla{"FlechaEn8Bits", "\x9b" "A", "abc", kUnByte},
        CasoTecla{"ColorDelFondoEn8Bits", "\x9d" "11;rgb:0000/0000/0000" "\x9c", "abc", kUnByte}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Una tecla de la que no llega el resto (un Esc solo, Alt-[, un carácter
// cortado) termina la pausa tras la demora de escape: la pausa no se queda
// esperando ni deja nada.
INSTANTIATE_TEST_SUITE_P(
    TeclasSolas, UnaTecla,
    ::testing::Values(CasoTecla{"Esc", "\x1b", ""}, CasoTecla{"AltCorchete", "\x1b[", ""},
                      CasoTecla{"CsiSinFinal", "\x1b[1;5", ""},
                      CasoTecla{"InicioDeEnie", "\xc3", ""}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Los ajustes de la entrada que cambian los bytes tecleados no cambian la
// tecla: con IGNCR, Intro termina la pausa; con ISTRIP, la ñ es una tecla
// entera y no deja un '1'; con PARMRK, 0xFF no llega doble. Tras la pausa el
// terminal los tiene como antes.
struct CasoAjuste {
  const char* nombre;
  tcflag_t entrada;  // los de c_iflag que se ponen antes de la pausa
  std::string tecla;
  Terminal::Juego juego = Terminal::Juego::Utf8;
};

// La pausa del programa y su informe, con el modo del terminal que deja
// antes `ajustar`.
Terminal PausaConModo(const std::function<void(termios&)>& ajustar,
                      Terminal::Juego juego = Terminal::Juego::Utf8) {
  return Terminal::Lanzar(
      [&ajustar] {
        termios modo;
        tcgetattr(0, &modo);
        ajustar(modo);
        tcsetattr(0, TCSANOW, &modo);
        PausaEInforme();
      },
      juego);
}

class AjusteDeLaEntrada : public ::testing::TestWithParam<CasoAjuste> {};

TEST_P(AjusteDeLaEntrada, NoCambiaLaTecla) {
  const CasoAjuste& caso = GetParam();
  Terminal t = PausaConModo([&caso](termios& modo) { modo.c_iflag |= caso.entrada; }, caso.juego);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear(caso.tecla + "abc");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + kDespues + "abc]");
}

INSTANTIATE_TEST_SUITE_P(
    Ajustes, AjusteDeLaEntrada,
    ::testing::Values(CasoAjuste{"Igncr", IGNCR, "\r"}, CasoAjuste{"Istrip", ISTRIP, "\xc3\xb1"},
                      CasoAjuste{"Parmrk", PARMRK, "\xff", kUnByte}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Mientras espera, el terminal tiene la lectura de la pausa, como la diría
// stty -a en el mismo terminal: VMIN 1 y VTIME 0, de un byte y sin plazo,
// aunque el terminal tuviera otra (como la deja un programa que lee con
// plazo). Tras la pausa, la de antes.
struct CasoLectura {
  const char* nombre;
  cc_t minimo;  // VMIN
  cc_t plazo;   // VTIME, en décimas de segundo
};

class LecturaDelTerminal : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(LecturaDelTerminal, MientrasEsperaEsDeUnByteYSinPlazo) {
  const CasoLectura& caso = GetParam();
  Terminal t = PausaConModo([&caso](termios& modo) {
    modo.c_cc[VMIN] = caso.minimo;
    modo.c_cc[VTIME] = caso.plazo;
  });
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  const termios mientras = t.Ajustes();
  EXPECT_EQ(mientras.c_cc[VMIN], 1);
  EXPECT_EQ(mientras.c_cc[VTIME], 0);
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + kDespues + "]");
}

INSTANTIATE_TEST_SUITE_P(Lecturas, LecturaDelTerminal,
                         ::testing::Values(CasoLectura{"SinMinimo", 0, 0},
                                           CasoLectura{"ConPlazo", 1, 10}),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// Una cadena de control que no termina no se lleva todo lo que venga detrás:
// se lee hasta 4096 bytes, y el resto queda. El terminal ya está sin modo
// canónico ni eco cuando se teclea, como tras un programa de pantalla
// completa, para que nada de lo que queda se pierda ni salga en la pantalla;
// y la demora, de diez minutos, no corta la cadena antes.
TEST(CadenaDeControl, SeLeeHastaSuLimite) {
  Terminal t = Terminal::Lanzar([] {
    termios modo;
    tcgetattr(0, &modo);
    modo.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modo.c_cc[VMIN] = 1;
    modo.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &modo);
    std::printf("[listo]");
    std::fflush(stdout);
    Consola::Unix::EsperarTecla(0, std::chrono::minutes(10));
    // Lo que quedó, hasta el abc del final.
    std::string resto;
    char c;
    while (resto.size() < 3 || resto.compare(resto.size() - 3, 3, "abc") != 0) {
      if (read(0, &c, 1) != 1) break;
      resto += c;
    }
    std::printf("[quedan %zu]", resto.size());
  });
  ASSERT_TRUE(t.Esperar("[listo]")) << t.Visto();
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("\x1b]" + std::string(10000, 'x') + "abc");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), "[listo][quedan " + Numero(10000 - 4096 + 3) + "]");
}

// Un Esc solo espera el resto de la tecla la demora de escape, medio
// segundo, antes de terminar la pausa: lo que tarda desde antes de teclearlo
// hasta el final no puede ser menos.
TEST(DemoraDeEscape, UnEscSoloEsperaMedioSegundo) {
  const auto inicio = std::chrono::steady_clock::now();
  Terminal t = TeclearAntesDeLaPausa("\x1b");
  const int estado = t.Terminar();
  const auto tardo = std::chrono::steady_clock::now() - inicio;
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_GE(tardo, std::chrono::milliseconds(500));
}

// Y no más de medio segundo: 0,7 s después de leer el último byte de una
// tecla sin terminar, la pausa ya no espera su resto (el reloj de su espera
// venció a los 0,5 s, y desde entonces no duerme: corre o ya terminó, por
// cargada que esté la máquina), y una x tecleada entonces queda para quien
// lee después. Ese lector no duerme: da vueltas hasta leerla.
class DemoraDeEscapeMaxima : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoraDeEscapeMaxima, NoEsperaMasDeMedioSegundo) {
  const std::string tecla = GetParam();
  Terminal t = Terminal::Lanzar([] {
    Consola::Unix::EsperarTecla(0);
    termios modo;
    tcgetattr(0, &modo);
    modo.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modo.c_cc[VMIN] = 0;
    modo.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &modo);
    char c;
    while (read(0, &c, 1) != 1) {
    }
    std::printf("[luego %c]", c);
  });
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  const long long leidos = BytesLeidos(t.Hijo());
  ASSERT_GE(leidos, 0);
  t.Teclear(tecla);
  const auto cuantos = static_cast<long long>(tecla.size());
  ASSERT_TRUE(t.Hasta([&] { return BytesLeidos(t.Hijo()) >= leidos + cuantos; },
                      "la pausa nunca leyó lo tecleado"));
  std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                std::chrono::milliseconds(700));
  EXPECT_NE(EstadoDe(t.Hijo()), 'S') << "la pausa aún espera el resto de la tecla";
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), "[luego x]");
}

INSTANTIATE_TEST_SUITE_P(Teclas, DemoraDeEscapeMaxima,
                         ::testing::Values("\x1b", "\x1b[", "\x1bO"),
                         [](const auto& caso) {
                           const std::string tecla = caso.param;
                           return tecla == "\x1b" ? std::string("EscSolo")
                                                  : tecla == "\x1b[" ? "AltCorchete" : "AltO";
                         });

// Los bytes de una tecla que llegan por separado, como por un enlace remoto
// lento, son una sola tecla. La demora, de diez minutos, hace que la prueba
// no dependa de cuándo llega el resto.
struct CasoPorPartes {
  const char* nombre;
  std::string primero;  // lo que llega antes
  std::string resto;    // el resto de la tecla
  std::string detras;
};

class TeclaPorPartes : public ::testing::TestWithParam<CasoPorPartes> {};

TEST_P(TeclaPorPartes, EsUnaSolaTecla) {
  const CasoPorPartes& caso = GetParam();
  Terminal t = Terminal::Lanzar(
      [] { Informe([] { Consola::Unix::EsperarTecla(0, std::chrono::minutes(10)); }); });
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  const long long leidos = BytesLeidos(t.Hijo());
  ASSERT_GE(leidos, 0);
  t.Teclear(caso.primero);
  // Leído lo primero, la pausa espera el resto.
  const auto cuantos = static_cast<long long>(caso.primero.size());
  ASSERT_TRUE(t.Hasta([&] { return BytesLeidos(t.Hijo()) >= leidos + cuantos; },
                      "la pausa nunca leyó lo tecleado"));
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear(caso.resto + caso.detras);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), "[igual, resto " + caso.detras + "]");
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, TeclaPorPartes,
    ::testing::Values(CasoPorPartes{"EscYFlecha", "\x1b", "[A", "abc"},
                      CasoPorPartes{"CsiYFinal", "\x1b[1;", "5A", "abc"},
                      CasoPorPartes{"EscYO", "\x1b", "OP", "abc"},
                      CasoPorPartes{"Enie", "\xc3", "\xb1", "abc"},
                      CasoPorPartes{"Emoji", "\xf0\x9f", "\x98\x80", "abc"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Con la salida en un fichero, la entrada sigue siendo el terminal de quien
// mira: la pausa espera igual su tecla.
TEST(PausaConLaSalidaEnUnFichero, EsperaUnaTecla) {
  char ruta[] = "/tmp/cmatriz-pausa-XXXXXX";
  const int fichero = mkstemp(ruta);
  ASSERT_GE(fichero, 0);
  Terminal t = Terminal::Lanzar([&] {
    dup2(fichero, 1);
    PausaDelPrograma();
  });
  close(fichero);
  std::ifstream f(ruta, std::ios::binary);
  unlink(ruta);
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), kAvisoDeLaPausa + "\n");
  EXPECT_EQ(t.Visto(), "");
}

// ---- Las señales que terminan ----

// Las que el programa ignora toda la ejecución, para decir un error de
// escritura en vez de morir por él.
bool LaIgnoraElPrograma(int senal) { return senal == SIGPIPE || senal == SIGXFSZ; }

// Si esta máquina envía la señal de tiempo real: bajo qemu, solo las que
// tienen una del anfitrión. Se envía a este proceso, con ella bloqueada, y
// se toma después sin esperar.
bool SeEnvia(int senal) {
  sigset_t sola, antes;
  sigemptyset(&sola);
  sigaddset(&sola, senal);
  sigprocmask(SIG_BLOCK, &sola, &antes);
  const bool enviada = kill(getpid(), senal) == 0;
  const timespec cero{};
  if (enviada) sigtimedwait(&sola, nullptr, &cero);
  sigprocmask(SIG_SETMASK, &antes, nullptr);
  return enviada;
}

// Todas las señales de esta máquina cuya acción por omisión termina el
// programa, contadas aquí de 1 a NSIG, sin mirar la lista del programa:
// todas menos las que se ignoran (SIGCHLD, SIGURG, SIGWINCH), sigue
// (SIGCONT) o detienen por omisión, SIGKILL y SIGSTOP, y las que esta
// máquina no deja atender (las que se reserva la biblioteca de C) o enviar
// (de tiempo real).
std::vector<int> SenalesQueTerminan() {
  std::vector<int> senales;
  for (int s = 1; s < NSIG; ++s) {
    if (s == SIGKILL || s == SIGSTOP || s == SIGCHLD || s == SIGURG || s == SIGWINCH ||
        s == SIGCONT || s == SIGTSTP || s == SIGTTIN || s == SIGTTOU)
      continue;
    struct sigaction accion;
    if (sigaction(s, nullptr, &accion) == 0 && (s < SIGRTMIN || SeEnvia(s)))
      senales.push_back(s);
  }
  return senales;
}

std::string NombreDeSenal(int senal) {
  if (senal >= SIGRTMIN) return "SIGRTMIN_" + Numero(senal - SIGRTMIN);
  const char* abreviatura = sigabbrev_np(senal);
  return abreviatura != nullptr ? std::string("SIG") + abreviatura : "Senal" + Numero(senal);
}

class SenalAnteLaPausa : public ::testing::TestWithParam<int> {};

// Cualquier señal que termina el programa por omisión le devuelve antes el
// terminal y lo termina como lo habría hecho; las que el programa ignora no
// cortan la pausa.
TEST_P(SenalAnteLaPausa, DevuelveElTerminalYTerminaPorElla) {
  const int senal = GetParam();
  Terminal t = Terminal::Lanzar(PausaEInforme);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  ASSERT_EQ(kill(t.Hijo(), senal), 0);
  if (LaIgnoraElPrograma(senal)) {
    // Ignorada, la señal ni siquiera queda pendiente: la pausa sigue.
    ASSERT_TRUE(t.Bloqueado());
    t.Teclear("x");
    const int estado = t.Terminar();
    ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
    EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + kDespues + "]");
    return;
  }
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), senal);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(Senales, SenalAnteLaPausa, ::testing::ValuesIn(SenalesQueTerminan()),
                         [](const auto& caso) { return NombreDeSenal(caso.param); });

// Con la cola de las señales en espera llena (la del usuario, que llena
// cualquier otro proceso suyo; aquí, RLIMIT_SIGPENDING 0 en el hijo), una de
// tiempo real enviada con kill llega igual, sin su siginfo, y la pausa
// termina por ella como terminaría un programa sin la pausa.
TEST(SenalConLaColaLlena, DevuelveElTerminalYTerminaPorElla) {
  Terminal t = Terminal::Lanzar([] {
    const rlimit llena = {0, 0};
    setrlimit(RLIMIT_SIGPENDING, &llena);
    PausaEInforme();
  });
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  ASSERT_EQ(kill(t.Hijo(), SIGRTMIN), 0);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGRTMIN);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// ---- Los fallos del procesador ----

// Fallos de verdad, del procesador.
void EscribirEnUnaPaginaProhibida() {
  void* pagina = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(pagina) = 1;
}

void LeerMasAllaDelFinalDeUnFichero() {
  std::FILE* vacio = std::tmpfile();
  void* pagina = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(vacio), 0);
  (void)*static_cast<volatile char*>(pagina);
}

void Trampa() { __builtin_trap(); }

// Solo en los procesadores que la atrapan (x86, s390x).
void DividirPorCero() {
  volatile int cero = 0;
  volatile int uno = 1;
  volatile int cociente = uno / cero;
  (void)cociente;
}

// Un filtro seccomp que prohíbe la llamada al sistema con SIGSYS, como un
// sandbox; false si no se pudo poner.
bool Prohibir(long llamada) {
  sock_filter filtro[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(llamada), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programa = {static_cast<unsigned short>(sizeof filtro / sizeof filtro[0]), filtro};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
}

void LlamadaProhibida() {
  if (Prohibir(SYS_getppid)) syscall(SYS_getppid);
}

// Prohíbe ppoll, la llamada con que espera la pausa (ppoll_time64 donde
// time_t era de 32 bits).
void ProhibirLaEspera() {
  Prohibir(SYS_ppoll);
#ifdef SYS_ppoll_time64
  Prohibir(SYS_ppoll_time64);
#endif
}

void ProhibirLaEsperaYEsperar() {
  ProhibirLaEspera();
  const timespec cero{};
  ppoll(nullptr, 0, &cero, nullptr);
}

struct CasoFallo {
  const char* nombre;
  void (*fallar)();
  // Lo que falla igual sin la pausa, si no es `fallar` mismo: un fallo que
  // `fallar` deja preparado para la espera.
  void (*sinPausa)() = nullptr;
};

// La señal con la que muere un proceso que falla así, sin pausa, o 0 si en
// esta máquina no falla.
int SenalDelFallo(void (*fallar)()) {
  const pid_t hijo = fork();
  if (hijo == 0) {
    const rlimit sinCore = {0, 0};
    setrlimit(RLIMIT_CORE, &sinCore);
    fallar();
    _exit(0);
  }
  int estado;
  if (waitpid(hijo, &estado, 0) != hijo) return 0;
  return WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
}

// El fallo de FallarAlAtender.
void (*fallo)() = nullptr;

// Un manejador que falla: el de una señal que la pausa no atiende (SIGWINCH,
// la de un cambio del tamaño de la ventana), que corre en su hilo dentro de
// su espera. Así el fallo es de la pausa misma, mientras espera.
extern "C" void FallarAlAtender(int) { fallo(); }

// La pausa del programa con `fallar` en el manejador de SIGWINCH, tras
// `antes` si lo hay.
Terminal LanzarConFallo(void (*fallar)(), void (*antes)() = nullptr) {
  return Terminal::Lanzar([fallar, antes] {
    if (antes != nullptr) antes();
    fallo = fallar;
    signal(SIGWINCH, FallarAlAtender);
    PausaEInforme();
  });
}

// Hace fallar la pausa de LanzarConFallo mientras espera su tecla, y deja en
// `estado` cómo terminó.
void HacerFallar(Terminal& t, int& estado) {
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  kill(t.Hijo(), SIGWINCH);
  estado = t.Terminar();
}

class FalloDelProcesador : public ::testing::TestWithParam<CasoFallo> {};

// Un fallo devuelve el terminal y termina el programa por su señal, como sin
// la pausa: no vuelve a la instrucción que falla una y otra vez.
TEST_P(FalloDelProcesador, DevuelveElTerminalYTerminaPorSuSenal) {
  void (*fallar)() = GetParam().fallar;
  const int senal = SenalDelFallo(GetParam().sinPausa != nullptr ? GetParam().sinPausa : fallar);
  if (senal == 0) GTEST_SKIP() << "en esta máquina no falla";
  Terminal t = LanzarConFallo(fallar);
  int estado;
  ASSERT_NO_FATAL_FAILURE(HacerFallar(t, estado));
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), senal);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(
    Fallos, FalloDelProcesador,
    ::testing::Values(CasoFallo{"PaginaProhibida", EscribirEnUnaPaginaProhibida},
                      CasoFallo{"MasAllaDelFichero", LeerMasAllaDelFinalDeUnFichero},
                      CasoFallo{"Trampa", Trampa}, CasoFallo{"DivisionPorCero", DividirPorCero},
                      CasoFallo{"LlamadaProhibida", LlamadaProhibida},
                      // Un fallo en la espera misma, con las señales que se
                      // anotan bloqueadas: el filtro prohíbe su siguiente
                      // ppoll, y el manejador de SIGSYS, que no está
                      // bloqueado, devuelve el terminal.
                      CasoFallo{"EsperaProhibida", ProhibirLaEspera, ProhibirLaEsperaYEsperar}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// El manejador que el programa tenía para SIGSEGV antes de la pausa, con
// SA_SIGINFO, recibe de un fallo del procesador en la pausa el siginfo del
// núcleo (un fallo del procesador, en la dirección que falló), no el de una
// señal enviada; y el terminal ya está devuelto.
void* paginaProhibida = nullptr;

void EscribirEnLaPaginaProhibida() { *static_cast<volatile char*>(paginaProhibida) = 1; }

extern "C" void DecirElFallo(int, siginfo_t* informacion, void*) {
  const bool delProcesador = informacion->si_code > 0 && informacion->si_addr == paginaProhibida;
  const char* texto = delProcesador ? "[fallo del procesador, en su direccion]" : "[fallo enviado]";
  (void)!write(1, texto, strlen(texto));
  _exit(3);
}

// El manejador de antes, puesto antes de la pausa, y la página en que falla.
void PonerElManejadorDeAntes() {
  paginaProhibida = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  struct sigaction accion {};
  accion.sa_sigaction = DecirElFallo;
  accion.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &accion, nullptr);
}

TEST(FalloEnLaEspera, ElManejadorDeAntesRecibeElSiginfoDelNucleo) {
  Terminal t = LanzarConFallo(EscribirEnLaPaginaProhibida, PonerElManejadorDeAntes);
  int estado;
  ASSERT_NO_FATAL_FAILURE(HacerFallar(t, estado));
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 3);
  EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + "[fallo del procesador, en su direccion]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

#if defined(__x86_64__)
// Un depurador que se soltó del programa mientras esperaba dejó una trampa
// (int3) en la instrucción que sigue a la llamada de la espera (ppoll). Con
// la tecla, la espera vuelve a ella: el programa termina por SIGTRAP, como
// sin la pausa, con el terminal devuelto.
TEST(TrampaDeUnDepurador, TrasLaEsperaTerminaPorSIGTRAPConElTerminalDevuelto) {
  Terminal t = Terminal::Lanzar(PausaEInforme);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  const pid_t pausa = t.Hijo();
  if (ptrace(PTRACE_SEIZE, pausa, nullptr, nullptr) != 0) GTEST_SKIP() << "sin ptrace";
  int estado;
  ASSERT_EQ(ptrace(PTRACE_INTERRUPT, pausa, nullptr, nullptr), 0);
  ASSERT_TRUE(ParadaDePtrace(pausa, estado));
  // Detenida dentro de ppoll, que sigue al soltarla: la instrucción tras la
  // llamada es la de rip.
  user_regs_struct registros{};
  ASSERT_EQ(ptrace(PTRACE_GETREGS, pausa, nullptr, &registros), 0);
  EXPECT_EQ(registros.orig_rax, static_cast<unsigned long long>(SYS_ppoll));
  errno = 0;
  const long palabra = ptrace(PTRACE_PEEKTEXT, pausa, registros.rip, nullptr);
  ASSERT_EQ(errno, 0);
  const long conTrampa = (palabra & ~0xffL) | 0xcc;
  ASSERT_EQ(ptrace(PTRACE_POKETEXT, pausa, registros.rip, conTrampa), 0);
  ASSERT_EQ(ptrace(PTRACE_DETACH, pausa, nullptr, nullptr), 0);
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("x");
  estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGTRAP);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}
#endif

// ---- El control de trabajos ----

// Espera a que la pausa del trabajo de `t` espere su tecla en su modo, y
// devuelve el número del programa, o -1 si no llega a ello.
pid_t EnLaPausa(Terminal& t) {
  const pid_t programa = t.Programa();
  return programa > 0 && t.Esperar(kAvisoDeLaPausa) && t.EnCrudo() && t.Bloqueado(programa)
             ? programa
             : -1;
}

// Un paso de una sesión con control de trabajos: una señal que la prueba
// envía al programa, o fg o bg en el intérprete; y lo que el intérprete
// escribe tras él (que el programa se detuvo, y cómo estaba el terminal).
struct Paso {
  enum Tipo {
    Senal,
    PrimerPlano,
    SegundoPlano,
    QuitarTerminal,     // otro grupo toma el terminal sin detener el programa
    Juntas,             // `senal` y `otra`, que le llegan a la vez
    PrimerPlanoYSenal,  // fg, y `senal` en cuanto el programa sigue
  } tipo;
  int senal;
  std::string informe;
  int otra = 0;
};

// Envía las señales al proceso de modo que le lleguen a la vez: retenido con
// ptrace (PTRACE_SEIZE y PTRACE_INTERRUPT; no con SIGSTOP, porque SIGCONT
// descartaría al seguir las que detienen), se le envían y se suelta. false
// si esta máquina no deja usar ptrace.
bool EnviarJuntas(pid_t proceso, std::initializer_list<int> senales) {
  if (ptrace(PTRACE_SEIZE, proceso, nullptr, nullptr) != 0) return false;
  int estado;
  if (ptrace(PTRACE_INTERRUPT, proceso, nullptr, nullptr) != 0 ||
      !ParadaDePtrace(proceso, estado)) {
    ptrace(PTRACE_DETACH, proceso, nullptr, nullptr);
    return false;
  }
  for (int senal : senales) kill(proceso, senal);
  return ptrace(PTRACE_DETACH, proceso, nullptr, nullptr) == 0;
}

std::string DetenidoPor(int senal, const char* como) {
  return "[detenido por " + Numero(senal) + ", " + como + "]";
}

Paso Enviar(int senal, std::string informe) { return {Paso::Senal, senal, std::move(informe)}; }
// Detenida por una señal de control de trabajos, la pausa devuelve antes el
// terminal; SIGSTOP no se puede atender, y el terminal queda cambiado hasta
// que el intérprete pone su modo.
Paso Detener(int senal) {
  return Enviar(senal, DetenidoPor(senal, senal == SIGSTOP ? "cambiado" : "igual"));
}
// Tras bg, la pausa vuelve a su modo, y en segundo plano eso la detiene.
const Paso kBg = {Paso::SegundoPlano, 0, DetenidoPor(SIGTTOU, "igual")};
const Paso kFg = {Paso::PrimerPlano, 0, ""};
const Paso kQuitar = {Paso::QuitarTerminal, 0, ""};

struct CasoTrabajos {
  const char* nombre;
  std::vector<Paso> pasos;
};

class ControlDeTrabajos : public ::testing::TestWithParam<CasoTrabajos> {};

// Se detenga como se detenga y se siga como se siga, al volver al primer
// plano (fg) la pausa vuelve a su modo y espera otra vez su tecla, y nunca
// lee el terminal desde el segundo plano.
TEST_P(ControlDeTrabajos, AlVolverAlPrimerPlanoEsperaOtraVezSuTecla) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = EnLaPausa(t);
  ASSERT_GT(programa, 0) << t.Visto();

  std::string informes;
  for (const Paso& paso : GetParam().pasos) {
    const std::size_t marca = t.Visto().size();
    switch (paso.tipo) {
      case Paso::Senal:
        ASSERT_EQ(kill(programa, paso.senal), 0);
        break;
      case Paso::PrimerPlano:
        // Hasta que espera otra vez en su modo: una señal antes de que siga
        // se perdería al seguir.
        t.SeguirEnPrimerPlano();
        ASSERT_TRUE(t.EnCrudo()) << t.Visto();
        ASSERT_TRUE(t.Bloqueado(programa));
        break;
      case Paso::SegundoPlano:
        t.SeguirEnSegundoPlano();
        break;
      case Paso::QuitarTerminal:
        t.QuitarleElTerminal();
        ASSERT_TRUE(t.Hasta([&t, programa] { return t.PrimerPlano() != programa; },
                            "el intérprete nunca le quitó el terminal"));
        break;
      case Paso::Juntas:
        if (!EnviarJuntas(programa, {paso.senal, paso.otra})) GTEST_SKIP() << "sin ptrace";
        break;
      case Paso::PrimerPlanoYSenal:
        // Detenido, la señal se perdería al seguir (SIGCONT descarta las que
        // detienen): en cuanto sigue.
        t.SeguirEnPrimerPlano();
        ASSERT_TRUE(t.Hasta([programa] { return EstadoDe(programa) != 'T'; },
                            "el programa nunca siguió tras fg"));
        ASSERT_EQ(kill(programa, paso.senal), 0);
        break;
    }
    if (!paso.informe.empty()) {
      ASSERT_TRUE(t.Esperar(paso.informe, marca)) << t.Visto();
    }
    informes += paso.informe;
  }
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado(programa));
  EXPECT_FALSE(t.Ajustes().c_lflag & ECHO);
  EXPECT_FALSE(t.Ajustes().c_iflag & IXON);
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(t.Visto().find(kAvisoDeLaPausa)),
            kAvisoDeLaPausa + informes + "\r\n[sale con 0, igual, resto ]");
}

std::vector<CasoTrabajos> Sesiones() {
  return {
      {"SIGTSTPYfg", {Detener(SIGTSTP), kFg}},
      {"SIGTTINYfg", {Detener(SIGTTIN), kFg}},
      {"SIGTTOUYfg", {Detener(SIGTTOU), kFg}},
      {"SIGSTOPYfg", {Detener(SIGSTOP), kFg}},
      {"SIGSTOPbgYfg", {Detener(SIGSTOP), kBg, kFg}},
      {"SIGSTOPbgSIGTSTPYfg", {Detener(SIGSTOP), kBg, Enviar(SIGTSTP, ""), kFg}},
      {"DosSIGTSTPYfg", {Detener(SIGTSTP), Enviar(SIGTSTP, ""), kFg}},
      {"SIGTSTPbgYfg", {Detener(SIGTSTP), kBg, kFg}},
      {"DosVecesYfg", {Detener(SIGTSTP), kFg, Detener(SIGSTOP), kFg}},
      // SIGCONT sin parada, con otro grupo en primer plano: la pausa devuelve
      // el terminal y se detiene como la detendría SIGTTOU al tocarlo.
      {"SIGCONTEnSegundoPlano", {kQuitar, Enviar(SIGCONT, DetenidoPor(SIGTTOU, "igual")), kFg}},
      // Otra SIGTSTP en las llamadas que siguen a una parada.
      {"OtraSIGTSTPAlSeguir",
       {Detener(SIGTSTP), {Paso::PrimerPlanoYSenal, SIGTSTP, DetenidoPor(SIGTSTP, "igual")},
        kFg}},
      // Dos que detienen a la vez: la de menor número, como a cualquier
      // programa.
      {"SIGTTINYSIGTSTPJuntas",
       {{Paso::Juntas, SIGTTIN, DetenidoPor(SIGTSTP, "igual"), SIGTSTP}, kFg}},
  };
}

INSTANTIATE_TEST_SUITE_P(Senales, ControlDeTrabajos, ::testing::ValuesIn(Sesiones()),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// Como EnLaPausa, y después con el terminal de otro grupo: la pausa sigue
// esperando en segundo plano. -1 si no llega a ello.
pid_t EnLaPausaEnSegundoPlano(Terminal& t) {
  const pid_t programa = EnLaPausa(t);
  if (programa <= 0) return -1;
  t.QuitarleElTerminal();
  return t.Hasta([&t, programa] { return t.PrimerPlano() != programa; },
                 "el intérprete nunca le quitó el terminal")
             ? programa
             : -1;
}

// Si otro grupo toma el terminal mientras la pausa espera, la tecla no se lee
// desde el segundo plano: SIGTTIN la detiene, como a cualquier programa que
// lee su terminal, y con fg la lee.
TEST(PausaEnSegundoPlano, NoLeeLaTeclaHastaVolverAlPrimero) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = EnLaPausaEnSegundoPlano(t);
  ASSERT_GT(programa, 0) << t.Visto();
  t.Teclear("x");
  ASSERT_TRUE(t.Esperar(DetenidoPor(SIGTTIN, "igual"))) << t.Visto();
  t.SeguirEnPrimerPlano();
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(t.Visto().find(kAvisoDeLaPausa)),
            kAvisoDeLaPausa + DetenidoPor(SIGTTIN, "igual") + "\r\n[sale con 0, igual, resto ]");
}

// Un terminal en el que un ajuste no se puede cambiar (bloqueado con
// TIOCSLCKTRMIOS, que solo puede quien administra la máquina): el modo de
// la pausa es el que deja el sistema, con ese ajuste como estaba, y no el
// que pidió. Con un SIGCONT en segundo plano, la pausa lo reconoce como
// suyo, lo devuelve y se detiene, como en cualquier terminal.
TEST(PausaConUnAjusteBloqueado, ReconoceSuModoComoLoDejaElSistema) {
  Terminal t = Terminal::LanzarComoTrabajo([] {
    // El control de flujo, que la pausa quita, se queda puesto.
    termios bloqueados{};
    bloqueados.c_iflag = IXON;
    if (ioctl(0, TIOCSLCKTRMIOS, &bloqueados) != 0) {
      std::printf("[sin bloqueo]");
      return;
    }
    PausaDelPrograma();
  });
  ASSERT_TRUE(t.Hasta(
      [&t] {
        return t.Visto().find(kAvisoDeLaPausa) != std::string::npos ||
               t.Visto().find("[sin bloqueo]") != std::string::npos;
      },
      "la pausa nunca empezó"));
  if (t.Visto().find("[sin bloqueo]") != std::string::npos)
    GTEST_SKIP() << "sin permiso para bloquear un ajuste del terminal (CAP_SYS_ADMIN)";
  const pid_t programa = EnLaPausaEnSegundoPlano(t);
  ASSERT_GT(programa, 0) << t.Visto();
  ASSERT_TRUE(t.Ajustes().c_iflag & IXON) << "el ajuste bloqueado cambió";
  std::size_t marca = t.Visto().size();
  ASSERT_EQ(kill(programa, SIGCONT), 0);
  ASSERT_TRUE(t.Esperar("[detenido por", marca)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(marca), DetenidoPor(SIGTTOU, "igual"));
  marca = t.Visto().size();
  t.SeguirEnPrimerPlano();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado(programa));
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(marca), "\r\n[sale con 0, igual, resto ]");
}

// Retenido con ptrace (PTRACE_SEIZE con PTRACE_O_TRACESYSGOOD, y ya en una
// parada), sigue el proceso llamada a llamada, con las señales que le
// lleguen, hasta que entra en la llamada `numero` con `primero` como primer
// argumento, y lo deja ahí; false si se detiene o termina antes, o si
// ptrace no da las llamadas.
bool HastaLaLlamada(pid_t proceso, long numero, unsigned long long primero) {
  int senal = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, proceso, nullptr, senal) != 0) return false;
    int estado = 0;
    if (!ParadaDePtrace(proceso, estado)) return false;
    if (!WIFSTOPPED(estado) || (estado >> 16) != 0) return false;
    senal = WSTOPSIG(estado);
    if (senal != (SIGTRAP | 0x80)) continue;
    senal = 0;
    __ptrace_syscall_info llamada{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, proceso, sizeof llamada, &llamada) <= 0) return false;
    if (llamada.op == PTRACE_SYSCALL_INFO_ENTRY &&
        llamada.entry.nr == static_cast<unsigned long long>(numero) &&
        llamada.entry.args[0] == primero)
      return true;
  }
}

// Una señal que detiene, ya atendida por la pausa, y SIGCONT después, antes
// de que la pausa se detenga por ella: fg justo cuando la pausa, en segundo
// plano, fue a leer lo tecleado (en dash, con SIGTTOU ignorada, basta con
// teclear fg). Un programa sin la pausa se habría detenido al llegarle la
// señal, y habría seguido con SIGCONT: la pausa tampoco debe quedar
// detenida, y lee la tecla en primer plano. ptrace la retiene al ir a
// detenerse (al entrar en el sigaction que pone la acción de omisión de
// SIGTTIN), mientras el intérprete le da el terminal y la prueba le envía
// SIGCONT (si la pausa se detuviera igual, el trabajo, que el intérprete
// acaba de seguir en primer plano, quedaría detenido: "Stopped (tty input)"
// en dash).
TEST(PausaEnSegundoPlano, UnSIGCONTAntesDeDetenerseLaSigue) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = EnLaPausaEnSegundoPlano(t);
  ASSERT_GT(programa, 0) << t.Visto();
  if (ptrace(PTRACE_SEIZE, programa, nullptr, PTRACE_O_TRACESYSGOOD) != 0)
    GTEST_SKIP() << "sin ptrace";
  int estado = 0;
  ASSERT_EQ(ptrace(PTRACE_INTERRUPT, programa, nullptr, nullptr), 0);
  ASSERT_TRUE(ParadaDePtrace(programa, estado));
  t.Teclear("x");
  if (!HastaLaLlamada(programa, SYS_rt_sigaction, SIGTTIN))
    GTEST_SKIP() << "sin el sigaction de SIGTTIN antes de detenerse (bajo qemu, ptrace ve las "
                    "llamadas de qemu)";
  t.DarleElTerminal();
  ASSERT_TRUE(t.Hasta([&t, programa] { return t.PrimerPlano() == programa; },
                      "el intérprete nunca le dio el terminal"));
  ASSERT_EQ(kill(programa, SIGCONT), 0);
  const std::size_t marca = t.Visto().size();
  ASSERT_EQ(ptrace(PTRACE_DETACH, programa, nullptr, nullptr), 0);
  ASSERT_TRUE(t.Hasta(
      [&t, marca] {
        return t.Visto().find("resto ]", marca) != std::string::npos ||
               t.Visto().find("[detenido por", marca) != std::string::npos;
      },
      "tras fg, la pausa nunca terminó ni se detuvo"));
  EXPECT_EQ(t.Visto().substr(marca), "\r\n[sale con 0, igual, resto ]");
}

// Colgado el terminal (cerrada su ventana) con SIGHUP ignorada, como bajo
// nohup, la pausa no espera una tecla que ya no puede llegar. La hace un
// nieto: a quien abrió la sesión, que sigue vivo, el núcleo le envía además
// SIGCONT.
TEST(PausaColgada, BajoNohupTerminaSinEsperar) {
  Terminal t = Terminal::Lanzar([] {
    signal(SIGHUP, SIG_IGN);
    const pid_t nieto = fork();
    if (nieto == 0) {
      PausaDelPrograma();
      _exit(0);
    }
    int estado;
    _exit(waitpid(nieto, &estado, 0) == nieto && WIFEXITED(estado) ? 0 : 1);
  });
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  t.Colgar();
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

// Como EnLaPausa, y después detenida con SIGTSTP y el intérprete ya con su
// modo; -1 si no llega a ello.
pid_t DetenidaEnLaPausa(Terminal& t) {
  const pid_t programa = EnLaPausa(t);
  return programa > 0 && kill(programa, SIGTSTP) == 0 &&
                 t.Esperar(DetenidoPor(SIGTSTP, "igual"))
             ? programa
             : -1;
}

// Detenida en segundo plano (tras SIGSTOP y bg, al tocar el terminal), lo
// que hace kill %1 en bash (SIGTERM y SIGCONT) la termina en seguida, como a
// cualquier programa: la señal que termina se atiende antes de tocar otra
// vez el terminal, que la detendría de nuevo.
TEST(PausaDetenida, EnSegundoPlanoUnaSenalQueTerminaLaTerminaEnSeguida) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = EnLaPausa(t);
  ASSERT_GT(programa, 0) << t.Visto();
  ASSERT_EQ(kill(programa, SIGSTOP), 0);
  ASSERT_TRUE(t.Esperar(DetenidoPor(SIGSTOP, "cambiado"))) << t.Visto();
  std::size_t marca = t.Visto().size();
  t.SeguirEnSegundoPlano();
  ASSERT_TRUE(t.Esperar(DetenidoPor(SIGTTOU, "igual"), marca)) << t.Visto();
  marca = t.Visto().size();
  kill(programa, SIGTERM);
  kill(programa, SIGCONT);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(marca), "[muere por " + Numero(SIGTERM) + ", igual, resto ]");
}

// Una que detiene y una que termina, de mayor número, a la vez: como a
// cualquier programa, primero la detiene (con el terminal devuelto) y, al
// seguir, la termina.
TEST(PausaDetenida, UnaQueDetieneYUnaQueTerminaALaVezLaDetieneYDespuesLaTermina) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = EnLaPausa(t);
  ASSERT_GT(programa, 0) << t.Visto();
  if (!EnviarJuntas(programa, {SIGVTALRM, SIGTSTP})) GTEST_SKIP() << "sin ptrace";
  ASSERT_TRUE(t.Esperar(DetenidoPor(SIGTSTP, "igual"))) << t.Visto();
  const std::size_t marca = t.Visto().size();
  t.SeguirEnPrimerPlano();
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(marca), "[muere por " + Numero(SIGVTALRM) + ", igual, resto ]");
}

// Detenida a mitad de una tecla (leído ESC, esperando el resto) y seguida
// cuando ya pasó la demora, la tecla es lo leído: la pausa termina sin
// esperar otra. La señal tiene que llegar antes de que venza la demora:
// si no llega a tiempo, otra vez con una demora mayor, hasta 16 s.
TEST(PausaDetenida, AMitadDeUnaTeclaYSeguidaTrasLaDemoraTermina) {
  for (std::chrono::seconds demora{1}; demora <= std::chrono::seconds{16}; demora *= 2) {
    Terminal t = Terminal::LanzarComoTrabajo(
        [demora] { Consola::Unix::EsperarTecla(0, demora); });
    const pid_t programa = t.Programa();
    ASSERT_GT(programa, 0) << t.Visto();
    ASSERT_TRUE(t.EnCrudo());
    ASSERT_TRUE(t.Bloqueado(programa));
    const long long leidos = BytesLeidos(programa);
    ASSERT_GE(leidos, 0);
    t.Teclear("\x1b");
    ASSERT_TRUE(t.Hasta([&] { return BytesLeidos(programa) >= leidos + 1; },
                        "la pausa nunca leyó el Esc"));
    const auto leida = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(programa, SIGTSTP), 0);
    ASSERT_TRUE(t.Hasta(
        [&t] {
          return t.Visto().find("[detenido por") != std::string::npos ||
                 t.Visto().find("[sale con") != std::string::npos;
        },
        "la pausa nunca se detuvo ni terminó tras SIGTSTP"));
    if (t.Visto().find("[sale con") != std::string::npos) continue;
    ASSERT_NE(t.Visto().find(DetenidoPor(SIGTSTP, "igual")), std::string::npos) << t.Visto();
    std::this_thread::sleep_until(leida + demora);
    const std::size_t marca = t.Visto().size();
    t.SeguirEnPrimerPlano();
    const int estado = t.Terminar();
    ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
    EXPECT_EQ(t.Visto().substr(marca), "[sale con 0, igual, resto ]");
    return;
  }
  FAIL() << "SIGTSTP nunca llegó a mitad de la tecla";
}

// Detenida con una tecla y SIGTERM esperándola las dos, al seguir la señal
// manda: la pausa termina por ella y la tecla queda para quien lea después.
TEST(PausaDetenida, UnaTeclaYUnaSenalQueEsperanTerminaPorLaSenalYDejaLaTecla) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = DetenidaEnLaPausa(t);
  ASSERT_GT(programa, 0) << t.Visto();
  // Con el modo del intérprete, con eco.
  const std::size_t marca = t.Visto().size();
  t.Teclear("x");
  ASSERT_TRUE(t.Esperar("x", marca));
  kill(programa, SIGTERM);
  t.SeguirEnPrimerPlano();
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(marca), "x[muere por " + Numero(SIGTERM) + ", igual, resto x]");
}

// Detenida, con SIGTERM y SIGSYS esperando, al seguir termina siempre por la
// misma: SIGSYS, que como todas las de los fallos no espera.
TEST(PausaDetenida, DosSenalesQueEsperanTerminanSiemprePorLaMisma) {
  for (int vez = 0; vez < 5; ++vez) {
    Terminal t = Terminal::Lanzar(PausaEInforme);
    ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
    ASSERT_TRUE(t.EnCrudo());
    ASSERT_TRUE(t.Bloqueado());
    ASSERT_TRUE(t.Detener());
    kill(t.Hijo(), SIGTERM);
    kill(t.Hijo(), SIGSYS);
    kill(t.Hijo(), SIGCONT);
    const int estado = t.Terminar();
    ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
    EXPECT_EQ(WTERMSIG(estado), SIGSYS) << "la vez " << vez;
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  }
}

// Miles de señales de tiempo real en cola mientras está detenida: al seguir
// termina por la primera, sin colgarse y con el terminal devuelto.
TEST(PausaDetenida, MilesDeSenalesEnColaTerminanPorLaPrimera) {
  Terminal t = Terminal::LanzarComoTrabajo(PausaDelPrograma);
  const pid_t programa = DetenidaEnLaPausa(t);
  ASSERT_GT(programa, 0) << t.Visto();
  // Hasta 70.000, o la mitad de la cola (RLIMIT_SIGPENDING), que es del
  // usuario y no del proceso: llena, sus otros procesos no podrían encolar
  // ninguna ni crear un temporizador. Otras ejecuciones de esta prueba a la
  // vez (tests/carga) pueden tenerla llena, y sigqueue da EAGAIN hasta que
  // sus programas terminan: se espera a que haya sitio para miles, con un
  // plazo propio, como para que muera con tantas en cola bajo qemu.
  constexpr std::chrono::seconds kMiles{60};
  rlimit cola{};
  ASSERT_EQ(getrlimit(RLIMIT_SIGPENDING, &cola), 0);
  const int tope = cola.rlim_cur == RLIM_INFINITY || cola.rlim_cur / 2 >= 70000
                       ? 70000
                       : static_cast<int>(cola.rlim_cur / 2);
  const int miles = std::min(1000, tope);
  int enviadas = 0;
  ASSERT_TRUE(t.Hasta(
      [&] {
        while (enviadas < tope && sigqueue(programa, SIGRTMIN, sigval{}) == 0) ++enviadas;
        return enviadas >= miles || errno != EAGAIN;
      },
      "la cola de las señales en espera nunca tuvo sitio para mil", kMiles))
      << enviadas << " en cola";
  ASSERT_GE(enviadas, miles);
  t.SeguirEnPrimerPlano();
  const int estado = t.Terminar(kMiles);
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_NE(t.Visto().find("[muere por " + Numero(SIGRTMIN) + ", igual, resto ]"),
            std::string::npos)
      << t.Visto() << " con " << enviadas << " señales";
}

// ---- Lo de antes de la pausa ----

// La máscara de señales ignoradas o atendidas de un proceso, de /proc.
bool EnMascara(pid_t pid, const char* campo, int senal) {
  std::ifstream estado("/proc/" + Numero(pid) + "/status");
  for (std::string linea; std::getline(estado, linea);) {
    if (linea.rfind(campo, 0) == 0) {
      const unsigned long long mascara =
          std::stoull(linea.substr(linea.find('\t') + 1), nullptr, 16);
      return (mascara >> (senal - 1)) & 1;
    }
  }
  ADD_FAILURE() << "sin " << campo;
  return false;
}

extern "C" void AnotarInterrupcion(int) {
  (void)!write(1, "[SIGINT atendida]", 17);
}

// Tras la pausa cada señal hace lo que hacía antes: una ignorada (como bajo
// nohup) sigue ignorada y no corta la pausa; una bloqueada sigue bloqueada y
// pendiente; una atendida por el programa sigue atendida; una por omisión
// vuelve a terminar el proceso.
TEST(PausaYSenales, CadaSenalHaceLoQueHaciaAntes) {
  Terminal t = Terminal::Lanzar([] {
    signal(SIGHUP, SIG_IGN);
    signal(SIGUSR1, SIG_IGN);
    signal(SIGINT, AnotarInterrupcion);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigprocmask(SIG_BLOCK, &usr2, nullptr);
    const int senales[] = {SIGHUP, SIGUSR1, SIGUSR2, SIGINT, SIGTERM, SIGTSTP, SIGCONT, SIGSEGV};
    constexpr int kCuantas = sizeof senales / sizeof senales[0];
    struct sigaction antes[kCuantas];
    for (int k = 0; k < kCuantas; ++k) sigaction(senales[k], nullptr, &antes[k]);
    PausaEInforme();
    bool iguales = true;
    for (int k = 0; k < kCuantas; ++k) {
      struct sigaction despues;
      sigaction(senales[k], nullptr, &despues);
      iguales = iguales && despues.sa_handler == antes[k].sa_handler;
    }
    sigset_t pendientes, mascara;
    sigpending(&pendientes);
    sigprocmask(SIG_BLOCK, nullptr, &mascara);
    std::printf("[acciones %s][SIGUSR2 %s]", iguales ? "iguales" : "cambiadas",
                sigismember(&pendientes, SIGUSR2) == 1 && sigismember(&mascara, SIGUSR2) == 1
                    ? "pendiente"
                    : "perdida");
    std::fflush(stdout);
    raise(SIGINT);
    raise(SIGTERM);
  });
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa));
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  // SIGHUP es la 1 en toda máquina: bajo qemu, /proc da las máscaras con
  // los números de la máquina que lo ejecuta, no los del programa.
  EXPECT_TRUE(EnMascara(t.Hijo(), "SigIgn:", SIGHUP));
  EXPECT_FALSE(EnMascara(t.Hijo(), "SigCgt:", SIGHUP));
  kill(t.Hijo(), SIGHUP);
  kill(t.Hijo(), SIGUSR1);
  kill(t.Hijo(), SIGUSR2);
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
  EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + kDespues +
                           "][acciones iguales][SIGUSR2 pendiente][SIGINT atendida]");
}

// Una señal que corta la pausa no se lleva la tecla que ya esperaba: la
// señal es la que manda, y la tecla queda para quien lea después.
TEST(PausaCortadaPorUnaSenal, DejaLaTeclaQueYaEsperaba) {
  Terminal t = Terminal::Lanzar([] {
    signal(SIGINT, AnotarInterrupcion);
    PausaEInforme();
  });
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa));
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  // Con el hijo detenido en la espera, la tecla y la señal lo esperan las
  // dos cuando sigue.
  ASSERT_TRUE(t.Detener());
  t.Teclear("x");
  ASSERT_TRUE(t.SinLeer(1));
  kill(t.Hijo(), SIGINT);
  kill(t.Hijo(), SIGCONT);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + "[SIGINT atendida]" + kDespues + "x]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// ---- Lo que el programa tenía para cada señal ----

// Lo que vio el manejador del programa, en el hijo.
struct LoQueVio {
  int senal;
  int codigo;
  pid_t de;
  int error;
  bool conSuMascara;
  bool enSuPila;
};
volatile sig_atomic_t vioAlgo = 0;
LoQueVio loQueVio;
// Su pila alternativa (SA_ONSTACK), y el modo que pone si cambia el terminal.
alignas(16) char pilaDelManejador[1 << 16];
bool cambiaElTerminal = false;
termios modoDelManejador;
bool saleConSiglongjmp = false;
sigjmp_buf antesDeLaPausa;

// Un manejador del programa con SA_SIGINFO, como el de un informe de fallos
// o uno de una biblioteca cargada: apunta el siginfo, su máscara, su pila y
// el errno que ve; deja otro errno, como uno descuidado; y si se le pide,
// cambia el terminal (el carácter de suspender, ^X) o sale con siglongjmp.
extern "C" void ManejadorDelPrograma(int senal, siginfo_t* info, void*) {
  loQueVio.error = errno;
  loQueVio.senal = senal;
  loQueVio.codigo = info->si_code;
  loQueVio.de = info->si_pid;
  sigset_t mascara;
  sigprocmask(SIG_BLOCK, nullptr, &mascara);
  loQueVio.conSuMascara = sigismember(&mascara, SIGUSR1) == 1;
  char aqui;
  loQueVio.enSuPila =
      &aqui >= pilaDelManejador && &aqui < pilaDelManejador + sizeof pilaDelManejador;
  vioAlgo = 1;
  if (cambiaElTerminal) {
    tcgetattr(0, &modoDelManejador);
    modoDelManejador.c_cc[VSUSP] = 0x18;
    tcsetattr(0, TCSANOW, &modoDelManejador);
  }
  errno = EDOM;
  if (saleConSiglongjmp) siglongjmp(antesDeLaPausa, 1);
}

struct CasoManejador {
  const char* nombre;
  int senal;
  bool cambiaElTerminal = false;
  bool saleConSiglongjmp = false;
};

// Las señales de las que se habla aquí, con su acción por omisión en el hijo
// antes de la pausa.
constexpr int kOtrasSenales[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU,
                                 SIGUSR2};

// Pone el manejador del programa para `senal`, con su máscara (SIGUSR1), su
// pila (SA_ONSTACK) y SA_RESETHAND.
void PonerElManejadorDelPrograma(int senal) {
  stack_t pila{};
  pila.ss_sp = pilaDelManejador;
  pila.ss_size = sizeof pilaDelManejador;
  sigaltstack(&pila, nullptr);
  struct sigaction accion {};
  accion.sa_sigaction = ManejadorDelPrograma;
  accion.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
  sigemptyset(&accion.sa_mask);
  sigaddset(&accion.sa_mask, SIGUSR1);
  sigaction(senal, &accion, nullptr);
}

// Lo que el manejador vio de su máscara, su pila y su acción.
std::string ComoLoVio(int senal) {
  struct sigaction ahora;
  sigaction(senal, nullptr, &ahora);
  return std::string(loQueVio.conSuMascara ? "con su mascara" : "sin su mascara") + ", " +
         (loQueVio.enSuPila ? "en su pila" : "en otra pila") + ", " +
         (ahora.sa_handler == SIG_DFL ? "reiniciada" : "sin reiniciar");
}

// Lo mismo en un programa sin la pausa, en esta máquina: el núcleo aplica
// la máscara y las opciones del manejador. qemu-riscv64 no aplica su
// máscara, y entonces lo que vea de ella no dice nada.
std::string ComoSinLaPausa() {
  int tubo[2];
  if (pipe(tubo) != 0) return "sin tubo";
  const pid_t hijo = fork();
  if (hijo == 0) {
    PonerElManejadorDelPrograma(SIGUSR2);
    raise(SIGUSR2);
    const std::string visto = ComoLoVio(SIGUSR2);
    (void)!write(tubo[1], visto.data(), visto.size());
    _exit(0);
  }
  close(tubo[1]);
  std::string visto;
  char bloque[256];
  for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) > 0;)
    visto.append(bloque, static_cast<std::size_t>(n));
  close(tubo[0]);
  waitpid(hijo, nullptr, 0);
  return visto;
}

// En el hijo: pone el manejador del programa para la señal del caso y hace
// la espera con un errno propio; después escribe lo que vio el manejador y
// cómo quedó todo.
void EsperaConManejador(const CasoManejador& caso) {
  PonerElManejadorDelPrograma(caso.senal);
  cambiaElTerminal = caso.cambiaElTerminal;
  saleConSiglongjmp = caso.saleConSiglongjmp;
  termios antes;
  tcgetattr(0, &antes);
  std::printf("[espera]");
  std::fflush(stdout);
  if (sigsetjmp(antesDeLaPausa, 1) == 0) {
    errno = EXDEV;
    Consola::Unix::EsperarTecla(0);
  }
  termios despues;
  tcgetattr(0, &despues);
  bool otrasComoAntes = true;
  for (int s : kOtrasSenales) {
    struct sigaction otra;
    if (s != caso.senal && (sigaction(s, nullptr, &otra) != 0 || otra.sa_handler != SIG_DFL))
      otrasComoAntes = false;
  }
  const bool terminal = MismosAjustes(despues, caso.cambiaElTerminal ? modoDelManejador : antes);
  std::printf("[%s %d, %s, %s, %s, %s, terminal %s]", vioAlgo ? "vio la" : "no vio nada",
              loQueVio.senal,
              loQueVio.codigo == SI_USER && loQueVio.de == getppid() ? "enviada por el padre"
                                                                      : "con otro siginfo",
              loQueVio.error == EXDEV ? "errno de antes" : "otro errno",
              ComoLoVio(caso.senal).c_str(),
              otrasComoAntes ? "las otras como antes" : "otras cambiadas",
              terminal ? "bien" : "cambiado");
  std::fflush(stdout);
}

class ManejadorDeAntes : public ::testing::TestWithParam<CasoManejador> {};

// Una señal en la pausa llega al manejador que el programa tenía para ella,
// como sin la pausa: con el siginfo de quien la envió, el errno que tenía el
// programa, la máscara, la pila y las opciones del manejador; con el
// terminal y las demás acciones ya devueltos, y sin que la pausa deshaga
// después lo que él hizo. La pausa acaba, y el programa sigue.
TEST_P(ManejadorDeAntes, RecibeLaSenalComoSinLaPausa) {
  const CasoManejador& caso = GetParam();
  Terminal t = Terminal::Lanzar([caso] { EsperaConManejador(caso); });
  ASSERT_TRUE(t.Esperar("[espera]")) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  ASSERT_EQ(kill(t.Hijo(), caso.senal), 0);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  const std::string sinLaPausa = ComoSinLaPausa();
  std::string visto = t.Visto();
  if (sinLaPausa.rfind("sin su mascara", 0) == 0) {
    for (const char* mascara : {"con su mascara", "sin su mascara"})
      if (const std::size_t i = visto.find(mascara); i != std::string::npos)
        visto.replace(i, strlen(mascara), "sin su mascara");
  }
  EXPECT_EQ(visto, "[espera][vio la " + Numero(caso.senal) +
                       ", enviada por el padre, errno de antes, " + sinLaPausa +
                       ", las otras como antes, terminal bien]");
}

INSTANTIATE_TEST_SUITE_P(
    Senales, ManejadorDeAntes,
    ::testing::Values(CasoManejador{"Hup", SIGHUP}, CasoManejador{"Term", SIGTERM},
                      CasoManejador{"Segv", SIGSEGV}, CasoManejador{"Trap", SIGTRAP},
                      CasoManejador{"HupQueCambiaElTerminal", SIGHUP, true},
                      CasoManejador{"TermQueCambiaElTerminal", SIGTERM, true},
                      CasoManejador{"SegvQueCambiaElTerminal", SIGSEGV, true},
                      CasoManejador{"TrapQueCambiaElTerminal", SIGTRAP, true},
                      CasoManejador{"TermQueSaleConSiglongjmp", SIGTERM, false, true},
                      CasoManejador{"SegvQueSaleConSiglongjmp", SIGSEGV, false, true}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Con la acción por omisión, la señal termina el programa con el siginfo con
// que llegó, el que verían un volcado o un depurador: el de quien la envió,
// o la dirección de un fallo del procesador. Se mira con ptrace: cada
// entrega de una señal lo detiene, se apunta su siginfo y se le da.
void* paginaDelFallo = nullptr;

void EscribirEnLaPaginaDelFallo() { *static_cast<volatile char*>(paginaDelFallo) = 1; }

struct CasoFinal {
  const char* nombre;
  int senal;
  // Lo que la prueba hace a la pausa del hijo.
  void (*hacer)(pid_t);
  // Si la última entrega de la señal, la que lo termina, llegó con el
  // siginfo debido.
  bool (*debido)(const siginfo_t&);
};

bool EnviadaPorEstaPrueba(const siginfo_t& llego) {
  return llego.si_code == SI_USER && llego.si_pid == getpid();
}

// Sigue al hijo de `t` con ptrace, tras `hacer`, hasta que termina: cada
// señal llega como llegaría. Deja su estado y el siginfo de cada entrega de
// `senal`; false si esta máquina no deja usar ptrace.
bool SeguirHastaElFinal(Terminal& t, const CasoFinal& caso, int& estado,
                        std::vector<siginfo_t>& entregas) {
  const pid_t hijo = t.Hijo();
  if (ptrace(PTRACE_SEIZE, hijo, nullptr, nullptr) != 0) return false;
  caso.hacer(hijo);
  t.Hasta([&] {
    int visto;
    if (waitpid(hijo, &visto, WNOHANG | __WALL) != hijo) return false;
    if (!WIFSTOPPED(visto)) {
      estado = visto;
      return true;
    }
    // Una entrega de una señal, o una parada de otra clase (un evento).
    int senal = visto >> 16 == 0 ? WSTOPSIG(visto) : 0;
    siginfo_t info{};
    if (senal != 0 && ptrace(PTRACE_GETSIGINFO, hijo, nullptr, &info) == 0 &&
        senal == caso.senal)
      entregas.push_back(info);
    ptrace(PTRACE_CONT, hijo, nullptr, reinterpret_cast<void*>(static_cast<long>(senal)));
    return false;
  }, "el hijo seguido con ptrace nunca terminó");
  return true;
}

class FinalConSuSiginfo : public ::testing::TestWithParam<CasoFinal> {};

TEST_P(FinalConSuSiginfo, TerminaPorLaSenalConElSiginfoConQueLlego) {
  const CasoFinal& caso = GetParam();
  paginaDelFallo = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(paginaDelFallo, MAP_FAILED);
  Terminal t = LanzarConFallo(EscribirEnLaPaginaDelFallo);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  int estado = 0;
  std::vector<siginfo_t> entregas;
  if (!SeguirHastaElFinal(t, caso, estado, entregas)) GTEST_SKIP() << "sin ptrace";
  munmap(paginaDelFallo, 4096);
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), caso.senal);
  ASSERT_FALSE(entregas.empty());
  const siginfo_t& ultima = entregas.back();
  EXPECT_TRUE(caso.debido(ultima)) << "si_code " << ultima.si_code << ", si_pid " << ultima.si_pid
                                   << ", si_addr " << ultima.si_addr;
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(
    Senales, FinalConSuSiginfo,
    ::testing::Values(
        CasoFinal{"SegvEnviada", SIGSEGV, [](pid_t p) { kill(p, SIGSEGV); }, EnviadaPorEstaPrueba},
        CasoFinal{"TrapEnviada", SIGTRAP, [](pid_t p) { kill(p, SIGTRAP); }, EnviadaPorEstaPrueba},
        CasoFinal{"TermEnviada", SIGTERM, [](pid_t p) { kill(p, SIGTERM); }, EnviadaPorEstaPrueba},
        CasoFinal{"DeTiempoRealConSuValor", SIGRTMIN + 1,
                  [](pid_t p) {
                    sigval valor{};
                    valor.sival_int = 1234;
                    sigqueue(p, SIGRTMIN + 1, valor);
                  },
                  [](const siginfo_t& llego) {
                    return llego.si_code == SI_QUEUE && llego.si_pid == getpid() &&
                           llego.si_value.sival_int == 1234;
                  }},
        // El manejador de SIGWINCH del hijo escribe en la página prohibida,
        // dentro de la espera.
        CasoFinal{"FalloDelProcesador", SIGSEGV, [](pid_t p) { kill(p, SIGWINCH); },
                  [](const siginfo_t& llego) {
                    return llego.si_code == SEGV_ACCERR && llego.si_addr == paginaDelFallo;
                  }}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Durante la pausa, el terminal tiene su modo: sin línea ni eco, y sin
// IEXTEN, con lo que ningún carácter de los que dependen de él (VLNEXT,
// VDISCARD, VWERASE, VREPRINT...) actúa, en ningún sistema; ISIG sigue, y
// Ctrl-Z no suspende. Tras la pausa, IEXTEN vuelve.
TEST(ModoDeLaPausa, SinLineaEcoNiIextenConLasSenalesDelTeclado) {
  Terminal t = Terminal::Lanzar(PausaEInforme);
  ASSERT_TRUE(t.Iniciales().c_lflag & IEXTEN);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  const termios modo = t.Ajustes();
  EXPECT_FALSE(modo.c_lflag & (ICANON | ECHO | IEXTEN));
  EXPECT_TRUE(modo.c_lflag & ISIG);
  EXPECT_EQ(modo.c_cc[VSUSP], _POSIX_VDISABLE);
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), kAvisoDeLaPausa + kDespues + "]");
  EXPECT_TRUE(t.Ajustes().c_lflag & IEXTEN);
}

// Lo que solo la respuesta de un terminal envía de una vez, tecleado solo, es
// una tecla: Alt con una de las letras que abren una cadena de control
// (ESC ], ESC P, ESC X, ESC ^, ESC _), Alt-Esc, y en un terminal de un byte
// por carácter un byte de C1, que en CP1251 es una letra (ђ, ќ, ›). La pausa
// no espera lo que venga detrás: con una demora de diez minutos termina
// igual, y lo que se teclee después es de quien lea después.
struct CasoSolo {
  const char* nombre;
  std::string tecla;
  Terminal::Juego juego = Terminal::Juego::Utf8;
};

class TeclaSola : public ::testing::TestWithParam<CasoSolo> {};

TEST_P(TeclaSola, NoEsperaLoQueVengaDetras) {
  const CasoSolo& caso = GetParam();
  Terminal t = Terminal::Lanzar(
      [] { Informe([] { Consola::Unix::EsperarTecla(0, std::chrono::minutes(10)); }); },
      caso.juego);
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear(caso.tecla);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto(), "[igual, resto ]");
}

INSTANTIATE_TEST_SUITE_P(Teclas, TeclaSola,
                         ::testing::Values(CasoSolo{"AltCorcheteDeCierre", "\x1b]"},
                                           CasoSolo{"AltP", "\x1bP"}, CasoSolo{"AltX", "\x1bX"},
                                           CasoSolo{"AltCircunflejo", "\x1b^"},
                                           CasoSolo{"AltSubrayado", "\x1b_"},
                                           CasoSolo{"EscEsc", "\x1b\x1b"},
                                           CasoSolo{"Dje", "\x90", Terminal::Juego::UnByte},
                                           CasoSolo{"Kje", "\x9d", Terminal::Juego::UnByte},
                                           CasoSolo{"Angular", "\x9b", Terminal::Juego::UnByte}),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

}  // namespace
