// La pausa ante un terminal de verdad: un pseudoterminal cuyo otro lado
// maneja la prueba, como lo haría una persona con su teclado.
#include "Consola.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string kAviso = "Presione una tecla para continuar . . . ";

struct Terminal {
  int maestro = -1;
  pid_t hijo = -1;
  std::string visto;

  // Lee del terminal hasta ver `texto` o hasta que pase un tiempo.
  bool Esperar(const std::string& texto) {
    const auto limite = std::chrono::steady_clock::now() + 5s;
    while (visto.find(texto) == std::string::npos) {
      if (std::chrono::steady_clock::now() > limite) return false;
      pollfd p{maestro, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char bloque[256];
      const ssize_t n = read(maestro, bloque, sizeof bloque);
      if (n <= 0) return false;
      visto.append(bloque, static_cast<std::size_t>(n));
    }
    return true;
  }

  termios Ajustes() {
    termios t{};
    tcgetattr(maestro, &t);
    return t;
  }

  // Espera a que el programa deje el terminal sin modo canónico.
  bool EnCrudo() {
    for (int i = 0; i < 50; ++i) {
      if (!(Ajustes().c_lflag & ICANON)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  int Terminar() {
    int estado = 0;
    const auto limite = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < limite) {
      if (waitpid(hijo, &estado, WNOHANG) == hijo) return estado;
      // Lo que escriba el hijo no debe quedarse atascado en el terminal.
      pollfd p{maestro, POLLIN, 0};
      char bloque[256];
      ssize_t n = 0;
      if (poll(&p, 1, 20) > 0) n = read(maestro, bloque, sizeof bloque);
      if (n > 0) {
        visto.append(bloque, static_cast<std::size_t>(n));
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    kill(hijo, SIGKILL);
    waitpid(hijo, &estado, 0);
    ADD_FAILURE() << "el hijo no terminó";
    return estado;
  }
};

bool MismosAjustes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VSUSP] == b.c_cc[VSUSP];
}

// Lanza un hijo que hace la pausa con el terminal como entrada y salida y
// después dice si el terminal quedó como estaba y cuántos bytes de la
// entrada quedaron sin leer.
Terminal LanzarPausa() {
  Terminal t;
  t.hijo = forkpty(&t.maestro, nullptr, nullptr, nullptr);
  if (t.hijo == 0) {
    termios antes, despues;
    tcgetattr(0, &antes);
    Consola::Pausa();
    tcgetattr(0, &despues);
    termios sinEspera = despues;
    sinEspera.c_lflag &= ~ICANON;
    sinEspera.c_cc[VMIN] = 0;
    sinEspera.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &sinEspera);
    char resto[64];
    const ssize_t n = read(0, resto, sizeof resto);
    std::printf("[%s, resto %d]",
                MismosAjustes(antes, despues) ? "igual" : "cambiado",
                static_cast<int>(n < 0 ? 0 : n));
    std::fflush(stdout);
    _exit(0);
  }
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
  Terminal t = LanzarPausa();
  ASSERT_GT(t.hijo, 0);
  const termios antes = t.Ajustes();
  ASSERT_TRUE(t.Esperar(kAviso)) << t.visto;
  ASSERT_TRUE(t.EnCrudo());
  EXPECT_FALSE(t.Ajustes().c_lflag & ECHO);

  // Sin tecla, la pausa sigue esperando.
  std::this_thread::sleep_for(100ms);
  int estado = 0;
  EXPECT_EQ(waitpid(t.hijo, &estado, WNOHANG), 0);

  if (!caso.teclas.empty()) {
    ASSERT_EQ(write(t.maestro, caso.teclas.data(), caso.teclas.size()),
              static_cast<ssize_t>(caso.teclas.size()));
  }
  if (caso.senal != 0) kill(t.hijo, caso.senal);
  estado = t.Terminar();

  if (caso.terminaPor == 0) {
    ASSERT_TRUE(WIFEXITED(estado));
    // Ni eco de la tecla ni restos de ella para quien lea después.
    EXPECT_EQ(t.visto, kAviso + "\r\n[igual, resto 0]");
  } else {
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), caso.terminaPor);
    EXPECT_TRUE(MismosAjustes(antes, t.Ajustes()));
  }
  close(t.maestro);
}

INSTANTIATE_TEST_SUITE_P(
    Salidas, Pausa,
    ::testing::Values(CasoPausa{"Tecla", "x", 0, 0},
                      CasoPausa{"Intro", "\r", 0, 0},
                      CasoPausa{"Flecha", "\x1b[A", 0, 0},
                      CasoPausa{"Enie", "\xc3\xb1", 0, 0},
                      CasoPausa{"CtrlZ", "\x1a", 0, 0},
                      CasoPausa{"CtrlD", "\x04", 0, 0},
                      CasoPausa{"CtrlC", "\x03", 0, SIGINT},
                      CasoPausa{"CtrlBarra", "\x1c", 0, SIGQUIT},
                      CasoPausa{"Colgado", "", SIGHUP, SIGHUP},
                      CasoPausa{"Terminado", "", SIGTERM, SIGTERM}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
