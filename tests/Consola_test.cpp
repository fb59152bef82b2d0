// La pausa ante un terminal de verdad: un pseudoterminal cuyo otro lado
// maneja la prueba, como lo haría una persona con su teclado.
#include "Consola.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "Captura.h"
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
  sinEspera.c_lflag &= ~ICANON;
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
// terminal quedó como estaba y cuántos bytes de la entrada quedaron sin
// leer.
void PausaEInforme() {
  termios antes, despues;
  tcgetattr(0, &antes);
  PausaDelPrograma();
  tcgetattr(0, &despues);
  std::printf("[%s, resto %d]",
              MismosAjustes(antes, despues) ? "igual" : "cambiado",
              static_cast<int>(LoQueQueda().size()));
  std::fflush(stdout);
}

// Hace la pausa y después escribe lo que quedó sin leer.
void PausaYResto() {
  PausaDelPrograma();
  std::printf("[resto %s]", LoQueQueda().c_str());
  std::fflush(stdout);
}

// Un hijo que hace `pausa` solo cuando la prueba ya tecleó `teclas` y vio su
// eco: lo tecleado espera en el terminal antes de que empiece la pausa.
Terminal TeclearAntesDeLaPausa(const std::string& teclas, void (*pausa)()) {
  int aviso[2];
  if (pipe(aviso) != 0) std::abort();
  Terminal t = Terminal::Lanzar([&] {
    close(aviso[1]);
    char orden;
    if (read(aviso[0], &orden, 1) != 1) _exit(1);
    pausa();
  });
  close(aviso[0]);
  t.Teclear(teclas);
  const bool visto = t.Esperar(teclas);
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
    EXPECT_EQ(t.Visto(), kAviso + "\r\n[igual, resto 0]");
  } else {
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), caso.terminaPor);
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Salidas, Pausa,
    ::testing::Values(CasoPausa{"Tecla", "x", 0, 0},
                      CasoPausa{"Intro", "\r", 0, 0},
                      CasoPausa{"Flecha", "\x1b[A", 0, 0},
                      CasoPausa{"Enie", "\xc3\xb1", 0, 0},
                      CasoPausa{"CtrlZ", "\x1a", 0, 0},
                      CasoPausa{"CtrlD", "\x04", 0, 0},
                      CasoPausa{"CtrlS", "\x13", 0, 0},
                      CasoPausa{"CtrlQ", "\x11", 0, 0},
                      CasoPausa{"CtrlC", "\x03", 0, SIGINT},
                      CasoPausa{"CtrlBarra", "\x1c", 0, SIGQUIT},
                      CasoPausa{"Colgado", "", SIGHUP, SIGHUP},
                      CasoPausa{"Terminado", "", SIGTERM, SIGTERM}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Una tecla pulsada antes de que aparezca el aviso ya cuenta: el hijo no
// empieza la pausa hasta que la prueba ha visto el eco de la tecla.
TEST(PausaConTeclaAdelantada, TerminaSinOtraTecla) {
  Terminal t = TeclearAntesDeLaPausa("x", PausaEInforme);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(t.Visto(), "x" + kAviso + "\r\n[igual, resto 0]");
}

// Un pegado más largo que una tecla: la pausa toma solo el principio y el
// resto queda, entero y en orden, para quien lea después.
TEST(PausaConUnPegadoAdelantado, DejaElRestoParaQuienLeaDespues) {
  std::string pegado;
  for (int k = 1; k <= 70; ++k) pegado += std::to_string(k) + " ";
  Terminal t = TeclearAntesDeLaPausa(pegado, PausaYResto);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));

  EXPECT_TRUE(QuedaLaColaDelPegado(t.Visto(), pegado + kAviso + "\r\n[resto ",
                                   pegado));
}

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
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  std::ifstream f(ruta, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), kAviso + "\n");
  EXPECT_EQ(t.Visto(), "");
  close(fichero);
  unlink(ruta);
}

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
    signal(SIGINT, AnotarInterrupcion);
    struct sigaction antes[3];
    const int senales[3] = {SIGHUP, SIGINT, SIGTERM};
    for (int k = 0; k < 3; ++k) sigaction(senales[k], nullptr, &antes[k]);
    PausaEInforme();
    bool iguales = true;
    for (int k = 0; k < 3; ++k) {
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
  EXPECT_TRUE(EnMascara(t.Hijo(), "SigIgn:", SIGHUP));
  EXPECT_FALSE(EnMascara(t.Hijo(), "SigCgt:", SIGHUP));
  kill(t.Hijo(), SIGHUP);
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
  EXPECT_EQ(t.Visto(), kAviso +
                           "\r\n[igual, resto 0][acciones iguales]"
                           "[SIGINT atendida]");
}

// Una señal que corta la pausa no se lleva la tecla que ya esperaba: la
// señal es la que manda, y la tecla queda para quien lea después.
TEST(PausaCortadaPorUnaSenal, DejaLaTeclaQueYaEsperaba) {
  Terminal t = Terminal::Lanzar([] {
    signal(SIGINT, AnotarInterrupcion);
    PausaYResto();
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
  EXPECT_EQ(t.Visto(), kAviso + "[SIGINT atendida]\r\n[resto x]");
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// Sin terminal en la entrada no hay a quién esperar.
TEST(PausaSinTerminal, EscribeElAvisoYSigue) {
  ConsolaDePrueba consola;
  const int entrada = dup(0);
  const int nulo = open("/dev/null", O_RDONLY);
  dup2(nulo, 0);
  Consola::Pausa();
  dup2(entrada, 0);
  close(entrada);
  close(nulo);
  EXPECT_EQ(consola.Salida(), kAviso + "\n");
}

// Lo que escribe `escribir` con Consola::Flujos vivo, en un hijo cuya salida
// estándar es un tubo.
std::string SalidaDeFlujos(void (*escribir)(const std::string&),
                           const std::string& texto) {
  int tubo[2];
  if (pipe(tubo) != 0) return "sin tubo";
  std::cout.flush();
  const pid_t hijo = fork();
  if (hijo == 0) {
    dup2(tubo[1], 1);
    close(tubo[0]);
    close(tubo[1]);
    {
      Consola::Flujos flujos;
      escribir(texto);
    }
    _exit(0);
  }
  close(tubo[1]);
  std::string recibido;
  char bloque[4096];
  for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) != 0;)
    if (n > 0) recibido.append(bloque, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  close(tubo[0]);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  return recibido;
}

struct CasoSalida {
  const char* nombre;
  void (*escribir)(const std::string&);
};

std::ostream& operator<<(std::ostream& os, const CasoSalida& caso) {
  return os << caso.nombre;
}

class SalidaPorFlujos : public ::testing::TestWithParam<CasoSalida> {};

// Un texto de varias veces el búfer de la salida llega entero y en orden,
// se escriba de una vez, a trozos o carácter a carácter.
TEST_P(SalidaPorFlujos, UnTextoMayorQueElBuferLlegaEntero) {
  std::string texto;
  for (int k = 0; k < 5000; ++k) texto += std::to_string(k) + (k % 10 ? '\t' : '\n');
  EXPECT_EQ(SalidaDeFlujos(GetParam().escribir, texto), texto);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, SalidaPorFlujos,
    ::testing::Values(
        CasoSalida{"DeUnaVez",
                   [](const std::string& t) {
                     Consola::Escribir(t.data(), t.size());
                     Consola::SalidaCorrecta();
                   }},
        CasoSalida{"ATrozos",
                   [](const std::string& t) {
                     for (std::size_t p = 0; p < t.size(); p += 1000)
                       Consola::Escribir(t.data() + p, std::min<std::size_t>(1000, t.size() - p));
                   }},
        CasoSalida{"CaracterACaracter",
                   [](const std::string& t) {
                     for (char c : t) Consola::Escribir(c);
                   }}),
    [](const auto& info) { return std::string(info.param.nombre); });

// La consola del diálogo son los Flujos vivos más recientes; al morir, vuelve
// a serlo la de antes.
TEST(Estandar, SonLosFlujosVivosMasRecientes) {
  ConsolaDePrueba fuera;
  {
    ConsolaDePrueba dentro;
    Consola::Escribir("dentro");
    EXPECT_EQ(&Consola::Estandar(), &dentro.Flujos());
    EXPECT_EQ(dentro.Salida(), "dentro");
  }
  Consola::Escribir("fuera");
  EXPECT_EQ(fuera.Salida(), "fuera");
}

// Sin ningunos vivos no hay adónde escribir: es un error del programa, que
// termina en el acto en vez de escribir en ninguna parte.
TEST(EstandarDeathTest, SinFlujosVivosElProgramaTermina) {
  EXPECT_DEATH(Consola::NuevaLinea(), "");
}

// El aviso de una lectura fallida: una línea, con un nombre propio para los
// errores corrientes y el número para los demás.
TEST(AvisoDeLectura, UnaLineaConElMotivo) {
  const std::string inicio = "cmatriz: no se pudo leer la entrada: ";
  EXPECT_EQ(Consola::AvisoDeLectura(EISDIR), inicio + "es un directorio (EISDIR)\n");
  EXPECT_EQ(Consola::AvisoDeLectura(EIO), inicio + "error de entrada/salida (EIO)\n");
  EXPECT_EQ(Consola::AvisoDeLectura(4321), inicio + "error 4321\n");
}

}  // namespace
