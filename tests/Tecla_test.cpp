// La pausa de POSIX ante un terminal de verdad: un pseudoterminal cuyo otro
// lado maneja la prueba, como lo haría una persona con su teclado.
#include "Consola.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Terminal.h"

namespace {

const std::string kAviso = "Presione una tecla para continuar . . . ";

// La pausa del programa, con la consola del programa: la entrada y la
// salida estándar del proceso.
void PausaDelPrograma() {
  Consola::Flujos flujos;
  Consola::Pausa();
}

// Lo que quedó en la entrada del terminal para quien la lea después, sin
// esperar a que llegue más.
std::string LoQueQueda() {
  termios ajustes;
  tcgetattr(0, &ajustes);
  termios sinEspera = ajustes;
  sinEspera.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  sinEspera.c_cc[VMIN] = 0;
  sinEspera.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &sinEspera);
  std::string resto;
  char bloque[256];
  ssize_t n;
  while ((n = read(0, bloque, sizeof bloque)) > 0)
    resto.append(bloque, static_cast<std::size_t>(n));
  tcsetattr(0, TCSANOW, &ajustes);
  return resto;
}

// Hace la pausa con el terminal como entrada y después escribe si el
// terminal quedó como estaba y lo que quedó sin leer.
void PausaEInforme() {
  termios antes, despues;
  tcgetattr(0, &antes);
  PausaDelPrograma();
  tcgetattr(0, &despues);
  std::printf("[%s, resto %s]", MismosAjustes(antes, despues) ? "igual" : "cambiado",
              LoQueQueda().c_str());
  std::fflush(stdout);
}

const std::string kDespues = "\r\n[igual, resto ";

// Un hijo que hace la pausa solo cuando la prueba ya tecleó `teclas` y vio
// su eco: lo tecleado espera entero en el terminal antes de que empiece.
Terminal TeclearAntesDeLaPausa(const std::string& teclas) {
  int aviso[2];
  if (pipe(aviso) != 0) std::abort();
  Terminal t = Terminal::Lanzar([&] {
    close(aviso[1]);
    char orden;
    if (read(aviso[0], &orden, 1) != 1) _exit(1);
    PausaEInforme();
  });
  close(aviso[0]);
  t.Teclear(teclas);
  const bool visto = t.Esperar(Eco(teclas));
  EXPECT_TRUE(visto) << "sin el eco de lo tecleado";
  if (write(aviso[1], "y", 1) != 1) ADD_FAILURE() << "sin aviso al hijo";
  close(aviso[1]);
  return t;
}

struct CasoPausa {
  const char* nombre;
  std::string teclas;  // lo que se teclea, si algo
  int senal;           // la que se envía desde fuera, si alguna
  int terminaPor;      // 0: sale con estado 0; si no, muere por esa señal
};

class Pausa : public ::testing::TestWithParam<CasoPausa> {};

// La pausa espera una tecla en crudo, sin eco, y devuelve el terminal como
// estaba, también cuando una señal termina el programa: cualquiera que lo
// termine por omisión, no solo las del teclado.
TEST_P(Pausa, EsperaUnaTeclaYDevuelveElTerminalComoEstaba) {
  const CasoPausa& caso = GetParam();
  Terminal t = Terminal::Lanzar(PausaEInforme);
  // El terminal tiene el control de flujo de siempre: Ctrl-S y Ctrl-Q solo
  // llegan a la pausa si ella lo quita mientras espera.
  ASSERT_TRUE(t.Iniciales().c_iflag & IXON);
  ASSERT_TRUE(t.Esperar(kAviso)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  EXPECT_FALSE(t.Ajustes().c_lflag & ECHO);
  // Sin tecla, la pausa sigue esperando.
  ASSERT_TRUE(t.Bloqueado());

  if (!caso.teclas.empty()) t.Teclear(caso.teclas);
  if (caso.senal != 0) kill(t.Hijo(), caso.senal);
  const int estado = t.Terminar();

  if (caso.terminaPor == 0) {
    ASSERT_TRUE(WIFEXITED(estado));
    // Ni eco de la tecla ni restos de ella para quien lea después.
    EXPECT_EQ(t.Visto(), kAviso + kDespues + "]");
  } else {
    ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
    EXPECT_EQ(WTERMSIG(estado), caso.terminaPor);
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Salidas, Pausa,
    ::testing::Values(CasoPausa{"Tecla", "x", 0, 0},
                      CasoPausa{"Intro", "\r", 0, 0},
                      CasoPausa{"Flecha", "\x1b[A", 0, 0},
                      CasoPausa{"F5", "\x1b[15~", 0, 0},
                      CasoPausa{"Enie", "\xc3\xb1", 0, 0},
                      CasoPausa{"CtrlZ", "\x1a", 0, 0},
                      CasoPausa{"CtrlD", "\x04", 0, 0},
                      CasoPausa{"CtrlS", "\x13", 0, 0},
                      CasoPausa{"CtrlQ", "\x11", 0, 0},
                      CasoPausa{"CtrlC", "\x03", 0, SIGINT},
                      CasoPausa{"CtrlBarra", "\x1c", 0, SIGQUIT},
                      CasoPausa{"Colgado", "", SIGHUP, SIGHUP},
                      CasoPausa{"Terminado", "", SIGTERM, SIGTERM},
                      CasoPausa{"Usuario1", "", SIGUSR1, SIGUSR1},
                      CasoPausa{"Usuario2", "", SIGUSR2, SIGUSR2},
                      CasoPausa{"Alarma", "", SIGALRM, SIGALRM},
                      CasoPausa{"AlarmaVirtual", "", SIGVTALRM, SIGVTALRM},
                      CasoPausa{"Perfil", "", SIGPROF, SIGPROF},
                      CasoPausa{"TiempoReal", "", SIGRTMIN + 1, SIGRTMIN + 1}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Una tecla es una tecla, sea de uno o de varios bytes: la pausa la toma
// entera y deja lo que venga detrás, byte a byte, para quien lea después.
// Todo espera ya en el terminal cuando empieza la pausa, como en un pegado.
struct CasoTecla {
  const char* nombre;
  std::string tecla;
  std::string detras;
};

class UnaTecla : public ::testing::TestWithParam<CasoTecla> {};

TEST_P(UnaTecla, LoQueVieneDetrasQuedaParaQuienLeaDespues) {
  const CasoTecla& caso = GetParam();
  Terminal t = TeclearAntesDeLaPausa(caso.tecla + caso.detras);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  // El eco de lo tecleado, el aviso y, tras la pausa, lo que quedó, tal
  // cual: un Intro tecleado queda como LF, que sale como CR LF.
  std::string detras;
  for (char c : caso.detras) detras += c == '\r' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(t.Visto(), Eco(caso.tecla + caso.detras) + kAviso + kDespues + detras + "]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

std::string Pegado() {
  std::string pegado;
  for (int k = 2; k <= 70; ++k) pegado += std::to_string(k) + " ";
  return pegado;
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, UnaTecla,
    ::testing::Values(CasoTecla{"LetraYUnaOrden", "x", "echo PASTED\r"},
                      CasoTecla{"PegadoLargo", "1", " " + Pegado()},
                      CasoTecla{"Flecha", "\x1b[A", "abc"},
                      CasoTecla{"F5", "\x1b[15~", "abc"},
                      CasoTecla{"F1", "\x1bOP", "abc"},
                      CasoTecla{"AltX", "\x1bx", "abc"},
                      CasoTecla{"Enie", "\xc3\xb1", "abc"},
                      CasoTecla{"Euro", "\xe2\x82\xac", "abc"},
                      CasoTecla{"Emoji", "\xf0\x9f\x98\x80", "abc"},
                      CasoTecla{"FlechaYFlecha", "\x1b[B", "\x1b[A"}),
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
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), kAviso + "\n");
  EXPECT_EQ(t.Visto(), "");
}

class ControlDeTrabajos : public ::testing::TestWithParam<int> {};

// Detenido en la pausa, el programa devuelve antes el terminal; al seguir,
// vuelve al modo crudo y espera otra vez su tecla.
TEST_P(ControlDeTrabajos, DetenidoDevuelveElTerminalYAlSeguirEsperaOtraVez) {
  const int senal = GetParam();
  Terminal t = Terminal::LanzarComoTrabajo(PausaEInforme);
  const pid_t programa = t.Programa();
  ASSERT_GT(programa, 0) << t.Visto();
  ASSERT_TRUE(t.Esperar(kAviso)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado(programa));

  kill(programa, senal);
  const std::string detenido = "[detenido por " + std::to_string(senal) + ", igual]";
  ASSERT_TRUE(t.Esperar(detenido)) << t.Visto();
  // Seguido, de nuevo en crudo y esperando la tecla.
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado(programa));
  EXPECT_FALSE(t.Ajustes().c_lflag & ECHO);
  EXPECT_FALSE(t.Ajustes().c_iflag & IXON);
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(t.Visto().substr(t.Visto().find(kAviso)),
            kAviso + detenido + kDespues + "]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(Senales, ControlDeTrabajos,
                         ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const auto& caso) {
                           return std::string(caso.param == SIGTSTP   ? "SIGTSTP"
                                              : caso.param == SIGTTIN ? "SIGTTIN"
                                                                      : "SIGTTOU");
                         });

// La máscara de señales ignoradas o atendidas de un proceso, de /proc.
bool EnMascara(pid_t pid, const char* campo, int senal) {
  std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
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
// nohup) sigue ignorada, y no corta la pausa; una atendida por el programa
// sigue atendida; una por omisión vuelve a terminar el proceso.
TEST(PausaYSenales, CadaSenalHaceLoQueHaciaAntes) {
  Terminal t = Terminal::Lanzar([] {
    signal(SIGHUP, SIG_IGN);
    signal(SIGUSR1, SIG_IGN);
    signal(SIGINT, AnotarInterrupcion);
    const int senales[] = {SIGHUP, SIGUSR1, SIGINT, SIGTERM, SIGTSTP, SIGCONT};
    struct sigaction antes[6];
    for (int k = 0; k < 6; ++k) sigaction(senales[k], nullptr, &antes[k]);
    PausaEInforme();
    bool iguales = true;
    for (int k = 0; k < 6; ++k) {
      struct sigaction despues;
      sigaction(senales[k], nullptr, &despues);
      iguales = iguales && despues.sa_handler == antes[k].sa_handler;
    }
    std::printf("[acciones %s]", iguales ? "iguales" : "cambiadas");
    std::fflush(stdout);
    raise(SIGINT);
    raise(SIGTERM);
  });
  ASSERT_TRUE(t.Esperar(kAviso));
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  // SIGHUP es la 1 en toda máquina: bajo qemu, /proc da las máscaras con
  // los números de la máquina que lo ejecuta, no los del programa.
  EXPECT_TRUE(EnMascara(t.Hijo(), "SigIgn:", SIGHUP));
  EXPECT_FALSE(EnMascara(t.Hijo(), "SigCgt:", SIGHUP));
  kill(t.Hijo(), SIGHUP);
  kill(t.Hijo(), SIGUSR1);
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
  EXPECT_EQ(t.Visto(), kAviso + kDespues + "][acciones iguales][SIGINT atendida]");
}

// Una señal que corta la pausa no se lleva la tecla que ya esperaba: la
// señal es la que manda, y la tecla queda para quien lea después.
TEST(PausaCortadaPorUnaSenal, DejaLaTeclaQueYaEsperaba) {
  Terminal t = Terminal::Lanzar([] {
    signal(SIGINT, AnotarInterrupcion);
    PausaEInforme();
  });
  ASSERT_TRUE(t.Esperar(kAviso));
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
  EXPECT_EQ(t.Visto(), kAviso + "[SIGINT atendida]" + kDespues + "x]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

}  // namespace
