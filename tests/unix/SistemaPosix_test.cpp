// La costura de POSIX con descriptores de verdad: sin entrada (el descriptor
// 0 cerrado) la lectura da el fin, y con una que no se puede leer, su error;
// las esperas de una entrada y de una salida sin espera (tras un EAGAIN)
// siguen tras una señal que las interrumpe, en vez de tomarla por un error.
#include "unix/SistemaPosix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Los dos extremos de un tubo, cerrados al final.
struct Tubo {
  int lectura = -1, escritura = -1;
  Tubo() {
    int extremos[2];
    if (pipe(extremos) == 0) {
      lectura = extremos[0];
      escritura = extremos[1];
    }
  }
  ~Tubo() {
    close(lectura);
    close(escritura);
  }
};

// El descriptor `estandar` del proceso (0 o 1) es `otro` mientras vive, o
// está cerrado si `otro` es -1.
class DescriptorPrestado {
 public:
  DescriptorPrestado(int estandar, int otro) : estandar_(estandar), guardado_(dup(estandar)) {
    if (otro < 0) {
      close(estandar_);
    } else {
      dup2(otro, estandar_);
    }
  }
  ~DescriptorPrestado() {
    dup2(guardado_, estandar_);
    close(guardado_);
  }

 private:
  int estandar_;
  int guardado_;
};

// Lo que hace el manejador de SIGUSR1: deja lista la espera que interrumpe,
// con un byte en la entrada o con el tubo de la salida vaciado. Así la espera
// solo sigue bien si la repite.
int extremoDelManejador = -1;
bool manejadorEscribe = false;
char bloqueDelManejador[1 << 16];

void AlLlegarLaSenal(int) {
  if (manejadorEscribe) {
    const ssize_t escrito = write(extremoDelManejador, "y", 1);
    (void)escrito;
  } else {
    while (read(extremoDelManejador, bloqueDelManejador, sizeof bloqueDelManejador) > 0) {
    }
  }
}

// Si el hilo `hilo` duerme en una espera (S en su /proc/.../stat).
bool Duerme(pid_t hilo) {
  std::ifstream stat("/proc/self/task/" + std::to_string(hilo) + "/stat");
  const std::string linea(std::istreambuf_iterator<char>(stat), {});
  const std::size_t cierre = linea.rfind(')');
  return cierre != std::string::npos && linea.compare(cierre, 4, ") S ") == 0;
}

// Ejecuta `esperar` en este hilo y, cuando ya duerme en ella, le manda
// SIGUSR1 desde otro. Devuelve lo que dio la espera; `interrumpida` dice si
// la señal llegó con el hilo dormido en ella. Cada estado que espera el otro
// hilo (este, dormido; la espera, de vuelta) llega en microsegundos, y tiene
// un plazo que solo alcanza un fallo: una espera que no vuelve no se puede
// cortar desde fuera, y el proceso termina entonces con el fallo dicho.
template <class Espera>
bool EsperarConUnaSenal(Espera esperar, bool& interrumpida) {
  struct sigaction accion {}, anterior {};
  accion.sa_handler = AlLlegarLaSenal;
  sigemptyset(&accion.sa_mask);
  sigaction(SIGUSR1, &accion, &anterior);

  const pid_t este = gettid();
  const pthread_t estePthread = pthread_self();
  std::atomic<bool> aPunto{false}, vuelta{false};
  interrumpida = false;
  std::thread senal([&] {
    constexpr auto kPlazo = std::chrono::seconds(15);
    // Hasta que el hilo duerme en la espera: entre aPunto y ella no hay otra.
    auto limite = std::chrono::steady_clock::now() + kPlazo;
    while (!aPunto.load() || !Duerme(este)) {
      if (std::chrono::steady_clock::now() >= limite) break;
      std::this_thread::yield();
    }
    interrumpida = aPunto.load() && Duerme(este);
    pthread_kill(estePthread, SIGUSR1);
    limite = std::chrono::steady_clock::now() + kPlazo;
    while (!vuelta.load() && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!vuelta.load()) {
      ADD_FAILURE() << "la espera nunca volvió tras la señal (en 15 s)";
      std::fflush(stdout);
      std::_Exit(1);
    }
  });
  aPunto.store(true);
  const bool resultado = esperar();
  vuelta.store(true);
  senal.join();
  sigaction(SIGUSR1, &anterior, nullptr);
  return resultado;
}

// EBADF son dos cosas para read: sin descriptor 0, no hay entrada, como con
// una vacía (el fin); uno abierto solo para escribir (0>/dev/null, nohup ante
// un terminal) no se puede leer: su error.
TEST(LecturaDeLaEntrada, CerradaEsElFinYSoloParaEscribirEsUnError) {
  const int soloParaEscribir = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(soloParaEscribir, 0);
  char bloque[16];
  int cerrada, abierta, error;
  {
    DescriptorPrestado entrada(STDIN_FILENO, -1);
    Consola::SistemaPosix sistema;
    cerrada = sistema.Leer(bloque, sizeof bloque);
  }
  {
    DescriptorPrestado entrada(STDIN_FILENO, soloParaEscribir);
    Consola::SistemaPosix sistema;
    errno = 0;
    abierta = sistema.Leer(bloque, sizeof bloque);
    error = errno;
  }
  close(soloParaEscribir);
  EXPECT_EQ(cerrada, 0);
  EXPECT_EQ(abierta, -1);
  EXPECT_EQ(error, EBADF);
}

TEST(EsperaDeLaEntrada, SigueTrasUnaSenal) {
  Tubo tubo;
  ASSERT_GE(tubo.lectura, 0);
  extremoDelManejador = tubo.escritura;
  manejadorEscribe = true;
  bool esperada, interrumpida;
  {
    DescriptorPrestado entrada(STDIN_FILENO, tubo.lectura);
    Consola::SistemaPosix sistema;
    esperada = EsperarConUnaSenal([&] { return sistema.EsperarEntrada(); }, interrumpida);
  }
  EXPECT_TRUE(interrumpida) << "la espera nunca durmió";
  EXPECT_TRUE(esperada);
}

TEST(EsperaDeLaSalida, SigueTrasUnaSenal) {
  Tubo tubo;
  ASSERT_GE(tubo.escritura, 0);
  // Lleno: la salida ya no admite nada hasta que el manejador lo vacía.
  fcntl(tubo.escritura, F_SETFL, O_NONBLOCK);
  fcntl(tubo.lectura, F_SETFL, O_NONBLOCK);
  const std::string bloque(4096, 'x');
  while (write(tubo.escritura, bloque.data(), bloque.size()) > 0) {
  }
  extremoDelManejador = tubo.lectura;
  manejadorEscribe = false;
  bool esperada, interrumpida;
  {
    DescriptorPrestado salida(STDOUT_FILENO, tubo.escritura);
    Consola::SistemaPosix sistema;
    esperada = EsperarConUnaSenal(
        [&] { return sistema.EsperarSalida(Consola::Canal::Salida); }, interrumpida);
  }
  EXPECT_TRUE(interrumpida) << "la espera nunca durmió";
  EXPECT_TRUE(esperada);
}

}  // namespace
