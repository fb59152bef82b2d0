// El programa entero, ejecutado como lo ejecuta un usuario.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "AvisoDeLaPausa.h"
#include "Natural.h"
#include "Proceso.h"
#include "Terminal.h"

namespace {

namespace fs = std::filesystem;

std::string Leer(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// El programa de Windows escribe en modo texto, con CR LF, y su pausa es la
// del intérprete de órdenes: se compara hasta ella.
bool EsDeWindows() { return std::getenv("CMATRIZ_WINDOWS") != nullptr; }

std::string ComoEnWindows(const std::string& texto) {
  std::string crlf;
  for (char c : texto) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// Cada transcripción es un par NOMBRE.entrada, NOMBRE.salida: la entrada
// estándar de una ejecución entera y su salida estándar exacta.
std::vector<std::string> Transcripciones() {
  std::vector<std::string> nombres;
  for (const auto& f : fs::directory_iterator(CMATRIZ_TRANSCRIPCIONES))
    if (f.path().extension() == ".entrada")
      nombres.push_back(f.path().stem().string());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// La ejecución terminó bien y escribió `esperada`: entera y sin nada en la
// salida de errores en Linux; en Windows, con CR LF y hasta la pausa, que es
// la del intérprete de órdenes y escribe a su manera.
void ComprobarSalida(const Ejecucion& e, std::string esperada) {
  const std::size_t pausa = esperada.find(kAvisoDeLaPausa);
  ASSERT_NE(pausa, std::string::npos);
  EXPECT_FALSE(e.agotado);
  EXPECT_EQ(e.codigo, 0);
  if (EsDeWindows()) {
    esperada = ComoEnWindows(esperada.substr(0, pausa));
    EXPECT_EQ(e.salida.substr(0, esperada.size()), esperada);
    EXPECT_GT(e.salida.size(), esperada.size()) << "falta el texto de pause";
  } else {
    EXPECT_EQ(e.salida, esperada);
    EXPECT_EQ(e.errores, "");
  }
}

class Transcripcion : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcripcion, SalidaExactaSinErroresYEstadoCero) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / GetParam();
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), Leer(base.string() + ".entrada")),
                  Leer(base.string() + ".salida"));
}

INSTANTIATE_TEST_SUITE_P(Fijas, Transcripcion,
                         ::testing::ValuesIn(Transcripciones()),
                         [](const auto& caso) { return caso.param; });

// Lo que escribe el diálogo cuando su primera lectura falla: el de la
// entrada vacía, hasta su fin, sin la pausa. Una lectura que falla no es el
// fin de la entrada, pero el diálogo llega a su fin como si lo fuera.
std::string DialogoSinPausa() {
  std::string esperada = Leer(fs::path(CMATRIZ_TRANSCRIPCIONES) / "vacia.salida");
  esperada.resize(esperada.find(kAvisoDeLaPausa));
  return EsDeWindows() ? ComoEnWindows(esperada) : esperada;
}

// Sin entrada estándar, como con una vacía; también en Windows, donde un
// descriptor 0 sin manejador detrás está cerrado (bajo Wine lo ocupa el
// directorio de trabajo, que Wine abre al arrancar).
TEST(EntradaCerrada, ElDialogoLlegaAlFinConCeros) {
  Opciones o;
  o.entradaCerrada = true;
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), o),
                  Leer(fs::path(CMATRIZ_TRANSCRIPCIONES) / "vacia.salida"));
}

// La entrada de una vez, entera, en el primer trozo.
std::function<bool(std::string&)> DeUnaVez(const std::string& entrada) {
  auto dada = std::make_shared<bool>(false);
  return [entrada, dada](std::string& trozo) {
    if (*dada) return false;
    trozo = entrada;
    *dada = true;
    return true;
  };
}

// Una entrada sin espera (O_NONBLOCK, como la dejan algunos procesos padre)
// cuyos datos llegan cuando el programa ya los espera: la primera lectura da
// EAGAIN, que no es el fin. La misma salida que con un tubo corriente.
TEST(EntradaSinEspera, LosDatosQueLleganTardeSeLeen) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  Opciones o;
  o.entrada = DeUnaVez(Leer(base.string() + ".entrada"));
  o.entradaSinEspera = true;
  o.entradaTras = "Introduzca la parte real: ";
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), o), Leer(base.string() + ".salida"));
}

// En Windows ninguna entrada es un directorio (el intérprete no deja
// redirigir desde uno): solo Wine lo da, en lugar de una entrada cerrada, y
// así se toma. En POSIX es una lectura que falla (EISDIR, en la tabla de
// los errores de verdad).
TEST(EntradaCerrada, EnWindowsUnDirectorioEsComoUnaCerrada) {
  if (!EsDeWindows()) GTEST_SKIP() << "solo en Windows";
  Opciones o;
  o.entradaDesde = CMATRIZ_TRANSCRIPCIONES;
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), o),
                  Leer(fs::path(CMATRIZ_TRANSCRIPCIONES) / "vacia.salida"));
}

// Las esperas de las entradas y salidas sin espera (O_NONBLOCK) son de POSIX:
// en Windows no las hay.
class SinEspera : public ::testing::Test {
 protected:
  void SetUp() override {
    if (EsDeWindows()) GTEST_SKIP() << "sin O_NONBLOCK en Windows";
  }
};

// Un escritor que deja la entrada abierta hasta ver la pausa: la entrada se
// espera solo hasta que hay datos, no hasta que el escritor la cierra.
TEST_F(SinEspera, LaEntradaDeUnEscritorQueEsperaALaPausa) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  Opciones o;
  o.entrada = DeUnaVez(Leer(base.string() + ".entrada"));
  o.entradaSinEspera = true;
  o.entradaTras = "Introduzca la parte real: ";
  o.entradaAbiertaHastaLaPausa = true;
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), o), Leer(base.string() + ".salida"));
}

// Una salida sin espera ya llena (un tubo con O_NONBLOCK que su lector aún
// no lee, o un terminal parado con Ctrl-S): la escritura espera a poder y
// sigue, con los mismos bytes que en un tubo corriente.
TEST_F(SinEspera, UnaSalidaLlenaEsperaYDaLosMismosBytes) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  Opciones o;
  o.entradaDesde = base.string() + ".entrada";
  o.salida = Destino::TuboLlenoSinEspera;
  const Ejecucion e = Ejecutar(OrdenDelPrograma(), o);
  ASSERT_GT(e.relleno, 0u);
  ASSERT_GE(e.salida.size(), e.relleno);
  EXPECT_EQ(e.salida.substr(0, e.relleno), std::string(e.relleno, 'x'));
  Ejecucion sinRelleno = e;
  sinRelleno.salida = e.salida.substr(e.relleno);
  ComprobarSalida(sinRelleno, Leer(base.string() + ".salida"));
}

// Una salida de errores sin espera ya llena: el aviso de una lectura que
// falla espera a que admita más, dormido en su espera (la de la salida de
// errores: con la de la salida, que admite más, daría vueltas sin dormir
// nunca), y llega entero.
TEST_F(SinEspera, ElAvisoEsperaAUnaSalidaDeErroresLlena) {
  Opciones o;
  o.entradaDesde = CMATRIZ_TRANSCRIPCIONES;
  o.erroresLlenosSinEspera = true;
  const Ejecucion e = Ejecutar(OrdenDelPrograma(), o);
  EXPECT_FALSE(e.agotado) << "no llegó a dormir esperando la salida de errores";
  // Lo que gasta el programa entero, también bajo qemu: muy lejos de esto.
  EXPECT_LT(e.segundosDeCpu, 2.0);
  EXPECT_EQ(e.codigo, 1);
  ASSERT_GT(e.rellenoDeErrores, 0u);
  ASSERT_GE(e.errores.size(), e.rellenoDeErrores);
  EXPECT_EQ(e.errores.substr(0, e.rellenoDeErrores), std::string(e.rellenoDeErrores, 'x'));
  EXPECT_EQ(e.errores.substr(e.rellenoDeErrores),
            "cmatriz: no se pudo leer la entrada: es un directorio (EISDIR)\n");
  EXPECT_EQ(e.salida, DialogoSinPausa());
}

// Los límites del proceso, los de verdad (setrlimit). Bajo un lanzador
// (qemu, Wine) el límite sería del lanzador, no del programa.
class ConLimites : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("CMATRIZ_LANZADOR") != nullptr) GTEST_SKIP() << "bajo un lanzador";
  }
};

// El diálogo cabe en una pila de 32 KiB: los búferes de la consola no están
// en ella.
TEST_F(ConLimites, UnaPilaDe32KiB) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  Opciones o;
  o.entrada = DeUnaVez(Leer(base.string() + ".entrada"));
  o.pilaKiB = 32;
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), o), Leer(base.string() + ".salida"));
}

// ---- Los errores de verdad ----

// Cada error que una lectura o una escritura encuentra de verdad, provocado
// como lo provoca un usuario, y la línea que el programa escribe de él, tal
// cual. Los que ninguna prueba puede provocar (una cuota de disco, una red
// caída...) están en Consola_test.cpp, sobre el sistema de las pruebas.
//
// Una lectura o una escritura que falla no es un éxito: sin pausa, una
// línea en la salida de errores (salvo un tubo roto: su lector se fue a
// propósito) y estado 1. Una salida perdida termina pronto: ni una entrada
// que no se acaba ni una que calla hacen esperar al programa, que ya no
// pregunta a nadie.

// Un descriptor de la prueba, cerrado al final.
class Propio {
 public:
  explicit Propio(int fd) : fd_(fd) {
    if (fd_ < 0) throw std::runtime_error(std::string("descriptor: ") + std::strerror(errno));
  }
  ~Propio() { close(fd_); }
  Propio(const Propio&) = delete;
  Propio& operator=(const Propio&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

void Comprobado(bool bien, const char* que) {
  if (!bien) throw std::runtime_error(std::string(que) + ": " + std::strerror(errno));
}

// Espera a que el socket tenga un error pendiente, que llega por la
// interfaz local en microsegundos.
void HastaQueTengaUnError(int fd) {
  pollfd vigilado = {fd, 0, 0};
  const int plazo = static_cast<int>(
      std::chrono::milliseconds(Terminal::kPlazo).count());
  int listos;
  while ((listos = poll(&vigilado, 1, plazo)) < 0 && errno == EINTR) {
  }
  Comprobado(listos == 1 && (vigilado.revents & POLLERR),
             "el socket nunca tuvo un error pendiente");
}

sockaddr_in InterfazLocal() {
  sockaddr_in direccion{};
  direccion.sin_family = AF_INET;
  direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return direccion;
}

// Un socket de `tipo` atado a un puerto libre de la interfaz local; deja el
// puerto en `direccion`.
int Atado(int tipo, sockaddr_in& direccion) {
  const int fd = socket(AF_INET, tipo | SOCK_CLOEXEC, 0);
  Comprobado(fd >= 0, "socket");
  direccion = InterfazLocal();
  socklen_t largo = sizeof direccion;
  Comprobado(bind(fd, reinterpret_cast<sockaddr*>(&direccion), largo) == 0, "bind");
  Comprobado(getsockname(fd, reinterpret_cast<sockaddr*>(&direccion), &largo) == 0, "getsockname");
  return fd;
}

// Una conexión TCP por la interfaz local cuyo otro extremo se fue con un
// reinicio (RST, al cerrar con SO_LINGER a 0), ya llegado: su siguiente
// lectura o escritura da ECONNRESET, como la de un socket cuyo lector se fue
// con datos sin leer.
int ConexionReiniciada() {
  sockaddr_in direccion;
  const Propio oyente(Atado(SOCK_STREAM, direccion));
  Comprobado(listen(oyente.Fd(), 1) == 0, "listen");
  const int conexion = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Comprobado(conexion >= 0, "socket");
  Comprobado(connect(conexion, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) == 0,
             "connect");
  {
    const Propio otroExtremo(accept4(oyente.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
    const linger sinEspera = {1, 0};
    Comprobado(setsockopt(otroExtremo.Fd(), SOL_SOCKET, SO_LINGER, &sinEspera,
                          sizeof sinEspera) == 0, "SO_LINGER");
  }
  HastaQueTengaUnError(conexion);
  return conexion;
}

// Un socket UDP conectado a un puerto de la interfaz local en el que ya
// nadie escucha, como el de bash con > /dev/udp/127.0.0.1/PUERTO: lo que
// envía vuelve como «puerto inalcanzable» (ICMP), que deja ECONNREFUSED
// para su siguiente escritura.
int ConexionRechazada() {
  sockaddr_in direccion;
  const int conexion = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  Comprobado(conexion >= 0, "socket");
  {
    const Propio libre(Atado(SOCK_DGRAM, direccion));
    Comprobado(connect(conexion, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) == 0,
               "connect");
  }
  Comprobado(send(conexion, "x", 1, 0) == 1, "send");
  HastaQueTengaUnError(conexion);
  return conexion;
}

// La entrada o la salida estándar del programa es `fd`, de la prueba.
Ejecucion ConEntrada(Opciones o, int fd) {
  const Propio entrada(fd);
  o.descriptorDeEntrada = entrada.Fd();
  return Ejecutar(OrdenDelPrograma(), o);
}

Ejecucion ConSalida(Opciones o, int fd) {
  const Propio salida(fd);
  o.salida = Destino::Descriptor;
  o.descriptorDeSalida = salida.Fd();
  return Ejecutar(OrdenDelPrograma(), o);
}

Ejecucion ConDestino(Opciones o, Destino destino) {
  o.salida = destino;
  return Ejecutar(OrdenDelPrograma(), o);
}

// Cada situación, sobre la entrada de su caso (`o`).
Ejecucion EntradaDirectorio(Opciones o) {
  o.entradaDesde = CMATRIZ_TRANSCRIPCIONES;
  return Ejecutar(OrdenDelPrograma(), o);
}

// cmatriz 0>/dev/null; bajo nohup ante un terminal, lo mismo (más abajo).
Ejecucion EntradaSoloParaEscribir(Opciones o) {
  return ConEntrada(o, open("/dev/null", O_WRONLY | O_CLOEXEC));
}

Ejecucion EntradaSocketSinConectar(Opciones o) {
  return ConEntrada(o, socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

Ejecucion EntradaConexionReiniciada(Opciones o) { return ConEntrada(o, ConexionReiniciada()); }

// Sin descriptores libres poll no puede vigilar la entrada sin espera: leer
// otra vez sin esperar sería dar vueltas, sin fin mientras la entrada calle.
Ejecucion EntradaSinEsperaQueNoSePuedeEsperar(Opciones o) {
  o.entradaSinEspera = true;
  o.entradaMuda = true;
  o.sinDescriptores = true;
  return Ejecutar(OrdenDelPrograma(), o);
}

// Un terminal que se cuelga (se cierra su ventana) mientras el programa
// espera un número, con SIGHUP ignorada como bajo nohup: la lectura y la
// escritura que siguen fallan. Los errores van a un fichero: el terminal ya
// no está para verlos.
Ejecucion TerminalColgado(Opciones) {
  DirectorioTemporal directorio;
  const std::string errores = directorio.Dentro("errores");
  std::vector<std::string> orden = {"sh", "-c", "trap '' HUP; exec \"$@\" 2>\"$0\"", errores};
  for (const std::string& palabra : OrdenDelPrograma()) orden.push_back(palabra);
  Terminal t = Terminal::Ejecutar(orden);
  Ejecucion e;
  if (!t.Esperar("Introduzca la parte real: ") || !t.Bloqueado()) {
    ADD_FAILURE() << "no llega a esperar el número: " << t.Visto();
    return e;
  }
  t.Colgar();
  const int estado = t.Terminar();
  if (WIFEXITED(estado)) e.codigo = WEXITSTATUS(estado);
  if (WIFSIGNALED(estado)) e.senal = WTERMSIG(estado);
  e.errores = Leer(errores);
  return e;
}

Ejecucion SalidaLlena(Opciones o) { return ConDestino(o, Destino::Llena); }
Ejecucion SalidaCerrada(Opciones o) { return ConDestino(o, Destino::Cerrada); }
Ejecucion SalidaTuboRoto(Opciones o) { return ConDestino(o, Destino::TuboRoto); }

// Un fichero que pasa del tamaño permitido (ulimit -f) es un error de
// escritura como un disco lleno, no una muerte por SIGXFSZ: lo que cabe
// queda escrito.
Ejecucion FicheroMayorQueElPermitido(Opciones o) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  DirectorioTemporal directorio;
  o.entrada = DeUnaVez(Leer(base.string() + ".entrada"));
  o.salida = Destino::Fichero;
  o.fichero = directorio.Dentro("salida");
  o.limiteDeFichero = 512;
  const Ejecucion e = Ejecutar(OrdenDelPrograma(), o);
  EXPECT_EQ(Leer(o.fichero), Leer(base.string() + ".salida").substr(0, 512));
  return e;
}

// Una salida sin espera ya llena que poll no puede vigilar (sin
// descriptores libres).
Ejecucion SalidaSinEsperaQueNoSePuedeEsperar(Opciones o) {
  o.salida = Destino::TuboLlenoSinEspera;
  o.sinDescriptores = true;
  return Ejecutar(OrdenDelPrograma(), o);
}

Ejecucion SalidaConexionReiniciada(Opciones o) { return ConSalida(o, ConexionReiniciada()); }

Ejecucion SalidaSocketSinConectar(Opciones o) {
  return ConSalida(o, socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

Ejecucion SalidaConexionRechazada(Opciones o) { return ConSalida(o, ConexionRechazada()); }

// La entrada del caso: vacía; abierta y muda, ni datos ni fin; o sin fin,
// un número tras otro.
enum class Entrada { Vacia, Muda, SinFin };

// Dónde se puede provocar: bajo Wine (el .exe, con sus descriptores de la
// biblioteca de C), sin lanzador (los límites serían del lanzador), y con un
// programa estático (sin descriptores libres el cargador dinámico no abriría
// las bibliotecas).
enum Requisito { kTambienEnWindows = 1, kSinLanzador = 2, kEstatico = 4 };

struct CasoDeError {
  const char* nombre;
  Ejecucion (*ejecutar)(Opciones);
  Entrada entrada;
  int requisitos;
  bool deLectura;  // el diálogo llega a su fin sin la pausa
  std::string errores;
};

std::ostream& operator<<(std::ostream& os, const CasoDeError& caso) { return os << caso.nombre; }

class ErrorDeVerdad : public ::testing::TestWithParam<CasoDeError> {};

TEST_P(ErrorDeVerdad, LaLineaQueVeElUsuario) {
  const CasoDeError& caso = GetParam();
  if (EsDeWindows() && !(caso.requisitos & kTambienEnWindows)) GTEST_SKIP() << "solo en POSIX";
  if ((caso.requisitos & kSinLanzador) && std::getenv("CMATRIZ_LANZADOR") != nullptr)
    GTEST_SKIP() << "bajo un lanzador";
  if ((caso.requisitos & kEstatico) && !CMATRIZ_ESTATICO)
    GTEST_SKIP() << "el programa no es estático";
  // Solo un programa colgado llega al plazo de la ejecución: uno que
  // esperase respuestas sin nadie que viera las preguntas.
  Opciones o;
  o.entradaMuda = caso.entrada == Entrada::Muda;
  if (caso.entrada != Entrada::Vacia) {
    o.entrada = [](std::string& trozo) {
      trozo = "1\n";
      return true;
    };
  }
  const Ejecucion e = caso.ejecutar(o);
  EXPECT_FALSE(e.agotado);
  EXPECT_EQ(e.senal, 0);
  EXPECT_EQ(e.codigo, 1);
  EXPECT_EQ(e.errores, EsDeWindows() ? ComoEnWindows(caso.errores) : caso.errores);
  if (caso.deLectura) {
    EXPECT_EQ(e.salida, DialogoSinPausa());
  }
}

const std::string kLlena = "cmatriz: no se pudo escribir la salida: disco lleno (ENOSPC)\n";
const std::string kCerrada =
    "cmatriz: no se pudo escribir la salida: descriptor incorrecto (EBADF)\n";

INSTANTIATE_TEST_SUITE_P(
    Lecturas, ErrorDeVerdad,
    ::testing::Values(
        CasoDeError{"Directorio", EntradaDirectorio, Entrada::Vacia, 0, true,
                    "cmatriz: no se pudo leer la entrada: es un directorio (EISDIR)\n"},
        CasoDeError{"SoloParaEscribir", EntradaSoloParaEscribir, Entrada::Vacia,
                    kTambienEnWindows, true,
                    "cmatriz: no se pudo leer la entrada: descriptor incorrecto (EBADF)\n"},
        CasoDeError{"SocketSinConectar", EntradaSocketSinConectar, Entrada::Vacia, 0, true,
                    "cmatriz: no se pudo leer la entrada: argumento incorrecto (EINVAL)\n"},
        CasoDeError{"ConexionReiniciada", EntradaConexionReiniciada, Entrada::Vacia, 0, true,
                    "cmatriz: no se pudo leer la entrada: conexion reiniciada por el otro "
                    "extremo (ECONNRESET)\n"},
        CasoDeError{"SinEsperaQueNoSePuedeEsperar", EntradaSinEsperaQueNoSePuedeEsperar,
                    Entrada::Vacia, kSinLanzador | kEstatico, true,
                    "cmatriz: no se pudo leer la entrada: recurso no disponible por ahora "
                    "(EAGAIN)\n"},
        CasoDeError{"TerminalColgado", TerminalColgado, Entrada::Vacia, 0, false,
                    "cmatriz: no se pudo leer la entrada: error de entrada/salida (EIO)\n"
                    "cmatriz: no se pudo escribir la salida: error de entrada/salida (EIO)\n"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

INSTANTIATE_TEST_SUITE_P(
    Escrituras, ErrorDeVerdad,
    ::testing::Values(
        CasoDeError{"Llena", SalidaLlena, Entrada::SinFin, kTambienEnWindows, false, kLlena},
        CasoDeError{"LlenaYEntradaMuda", SalidaLlena, Entrada::Muda, kTambienEnWindows, false,
                    kLlena},
        CasoDeError{"Cerrada", SalidaCerrada, Entrada::SinFin, kTambienEnWindows, false,
                    kCerrada},
        CasoDeError{"CerradaYEntradaMuda", SalidaCerrada, Entrada::Muda, kTambienEnWindows,
                    false, kCerrada},
        CasoDeError{"TuboRoto", SalidaTuboRoto, Entrada::SinFin, kTambienEnWindows, false, ""},
        CasoDeError{"TuboRotoYEntradaMuda", SalidaTuboRoto, Entrada::Muda, kTambienEnWindows,
                    false, ""},
        CasoDeError{"FicheroMayorQueElPermitido", FicheroMayorQueElPermitido, Entrada::Vacia,
                    kSinLanzador, false,
                    "cmatriz: no se pudo escribir la salida: fichero demasiado grande "
                    "(EFBIG)\n"},
        CasoDeError{"SinEsperaQueNoSePuedeEsperar", SalidaSinEsperaQueNoSePuedeEsperar,
                    Entrada::Muda, kSinLanzador | kEstatico, false,
                    "cmatriz: no se pudo escribir la salida: recurso no disponible por ahora "
                    "(EAGAIN)\n"},
        CasoDeError{"ConexionReiniciada", SalidaConexionReiniciada, Entrada::Muda, 0, false,
                    "cmatriz: no se pudo escribir la salida: conexion reiniciada por el otro "
                    "extremo (ECONNRESET)\n"},
        CasoDeError{"SocketSinConectar", SalidaSocketSinConectar, Entrada::Muda, 0, false,
                    "cmatriz: no se pudo escribir la salida: conexion no establecida "
                    "(ENOTCONN)\n"},
        CasoDeError{"ConexionRechazada", SalidaConexionRechazada, Entrada::Muda, 0, false,
                    "cmatriz: no se pudo escribir la salida: conexion rechazada "
                    "(ECONNREFUSED)\n"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Ante un terminal de verdad, como lo usa una persona. El .exe de Windows
// bajo Wine no tiene aquí una consola de Windows que probar.
class AnteUnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (EsDeWindows()) GTEST_SKIP() << "sin consola de Windows";
  }
};

// Hasta la pausa: Ctrl-D en la primera pregunta, el diálogo sin esperar, y
// la pausa en crudo esperando su tecla (la del proceso `programa`, si no es
// el hijo).
void HastaLaPausa(Terminal& t, pid_t programa = 0) {
  ASSERT_TRUE(t.Esperar("Introduzca la parte real: ")) << t.Visto();
  t.Teclear("\x04");
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado(programa));
}

// La pausa espera su tecla; pulsada, el programa termina con estado 0.
void TeclaYEstadoCero(Terminal& t) {
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

struct CasoFin {
  const char* nombre;
  std::string teclas;  // tras la primera pregunta
  std::string A;       // el eco de A en la pantalla
};

std::ostream& operator<<(std::ostream& os, const CasoFin& caso) {
  return os << caso.nombre;
}

class FinAnteUnTerminal : public AnteUnTerminal,
                          public ::testing::WithParamInterface<CasoFin> {};

// Ctrl-D en una línea con algo la entrega; en una línea vacía es el fin.
// Tras el fin ninguna lectura espera: el diálogo llega solo a la pausa.
TEST_P(FinAnteUnTerminal, NingunaLecturaEsperaTrasElFin) {
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma());
  ASSERT_TRUE(t.Esperar("Introduzca la parte real: ")) << t.Visto();
  t.Teclear(GetParam().teclas);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  const std::string ceros = "\r\n\r\n0\t0\t\r\n0\t0\t";
  EXPECT_NE(t.Visto().find(GetParam().A + ceros), std::string::npos)
      << t.Visto();
  TeclaYEstadoCero(t);
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, FinAnteUnTerminal,
    ::testing::Values(
        CasoFin{"NumeroYFin", "5\x04\x04", "\r\n\r\n5\t0\t\r\n0\t0\t"},
        CasoFin{"TresNumerosYFin", "1 2 3\x04\x04",
                "\r\n\r\n1+2i\t3\t\r\n0\t0\t"},
        CasoFin{"FinEnLaPrimeraPregunta", "\x04",
                "\r\n\r\n0\t0\t\r\n0\t0\t"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Con la salida en un fichero y el teclado en la entrada, el diálogo es el
// mismo y la pausa espera igual su tecla.
TEST_F(AnteUnTerminal, ConLaSalidaEnUnFicheroLaPausaEspera) {
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  DirectorioTemporal directorio;
  const std::string ruta = directorio.Dentro("salida");
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma(), ruta);
  t.Teclear(Leer(base.string() + ".entrada"));
  TeclaYEstadoCero(t);
  EXPECT_EQ(Leer(ruta), Leer(base.string() + ".salida"));
}

// Sin salida nadie ve las preguntas ni el aviso: el programa termina sin
// esperar al teclado, con estado 1.
TEST_F(AnteUnTerminal, SinSalidaTerminaSinEsperar) {
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma(), "/dev/full");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 1);
}

// Bajo nohup ante un terminal, la entrada es /dev/null abierto solo para
// escribir, y la salida y los errores van a nohup.out: la lectura falla,
// como la de cat, y se dice allí tras el diálogo.
TEST_F(AnteUnTerminal, BajoNohupLaEntradaNoSePuedeLeer) {
  DirectorioTemporal directorio;
  std::vector<std::string> orden = {"sh", "-c", "cd \"$0\" && exec nohup \"$@\"",
                                    directorio.Dentro(".")};
  for (const std::string& palabra : OrdenDelPrograma()) orden.push_back(palabra);
  Terminal t = Terminal::Ejecutar(orden);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 1);
  EXPECT_EQ(Leer(directorio.Dentro("nohup.out")),
            DialogoSinPausa() +
                "cmatriz: no se pudo leer la entrada: descriptor incorrecto (EBADF)\n");
}

// Ctrl-S y Ctrl-Q son teclas como las demás para la pausa, y la salida no se
// para: tras ellas llega el fin de línea del aviso y el terminal queda como
// estaba, con su control de flujo.
struct CasoTeclaDeFlujo {
  const char* nombre;
  std::string tecla;
};

std::ostream& operator<<(std::ostream& os, const CasoTeclaDeFlujo& caso) {
  return os << caso.nombre;
}

class FlujoAnteUnTerminal
    : public AnteUnTerminal,
      public ::testing::WithParamInterface<CasoTeclaDeFlujo> {};

TEST_P(FlujoAnteUnTerminal, LaTeclaTerminaLaPausa) {
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma());
  ASSERT_TRUE(t.Iniciales().c_iflag & IXON);
  ASSERT_NO_FATAL_FAILURE(HastaLaPausa(t));
  t.Teclear(GetParam().tecla);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_EQ(t.Visto(), ComoEnWindows(Leer(fs::path(CMATRIZ_TRANSCRIPCIONES) /
                                          "vacia.salida")));
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, FlujoAnteUnTerminal,
    ::testing::Values(CasoTeclaDeFlujo{"CtrlS", "\x13"},
                      CasoTeclaDeFlujo{"CtrlQ", "\x11"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Lo que se pegó de más tras las respuestas no es del programa: la pausa
// toma una sola tecla (de uno o de varios bytes) y el resto, entero, lo lee
// la orden siguiente en el mismo terminal. Todo se teclea antes de que
// empiece el programa, que espera a la prueba en un FIFO: así cada eco tiene
// su sitio en la pantalla.
struct CasoPegado {
  const char* nombre;
  std::string tecla;
  std::string detras;
};

std::ostream& operator<<(std::ostream& os, const CasoPegado& caso) {
  return os << caso.nombre;
}

class PegadoAnteUnTerminal : public AnteUnTerminal,
                             public ::testing::WithParamInterface<CasoPegado> {};

TEST_P(PegadoAnteUnTerminal, ElRestoQuedaParaLaOrdenSiguiente) {
  const CasoPegado& caso = GetParam();
  const fs::path base = fs::path(CMATRIZ_TRANSCRIPCIONES) / "ejemplo";
  DirectorioTemporal directorio;
  const std::string fifo = directorio.Dentro("adelante");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> orden = {
      "/bin/sh", "-c",
      "read _ < \"$1\"; shift; \"$@\"; printf '[lee]'; "
      "IFS= read -r resto; printf '[%s]' \"$resto\"",
      "sh", fifo};
  for (const std::string& palabra : OrdenDelPrograma()) orden.push_back(palabra);
  Terminal t = Terminal::Ejecutar(orden);

  const std::string tecleado = Leer(base.string() + ".entrada") + caso.tecla + caso.detras;
  t.Teclear(tecleado);
  ASSERT_TRUE(t.Esperar(Eco(tecleado))) << t.Visto();
  // Abrir el FIFO para escribir sin esperar solo va cuando la orden ya lo
  // abre para leer, y entonces duerme ahí.
  int adelante = -1;
  ASSERT_TRUE(t.Hasta(
      [&] {
        adelante = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        return adelante >= 0 || errno != ENXIO;
      },
      "la orden nunca abrió el FIFO para leer"));
  ASSERT_GE(adelante, 0) << std::strerror(errno);
  ASSERT_EQ(write(adelante, "\n", 1), 1);
  close(adelante);
  ASSERT_TRUE(t.Esperar("[lee]")) << t.Visto();
  t.Teclear("\r");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_EQ(t.Visto(), Eco(tecleado) + ComoEnWindows(Leer(base.string() + ".salida")) +
                           "[lee]\r\n[" + caso.detras + "]");
}

std::string Numeros(int desde, int hasta) {
  std::string numeros;
  for (int k = desde; k <= hasta; ++k) numeros += std::to_string(k) + " ";
  return numeros;
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, PegadoAnteUnTerminal,
    ::testing::Values(CasoPegado{"LetraYUnaOrden", "x", "echo PASTED"},
                      CasoPegado{"NumerosPegados", "1", " " + Numeros(2, 70)},
                      CasoPegado{"Flecha", "\x1b[A", "abc"},
                      CasoPegado{"F5", "\x1b[15~", "abc"},
                      CasoPegado{"Enie", "\xc3\xb1", "abc"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Una línea tecleada con las 16 respuestas y mucho más detrás es del
// diálogo, entera: lo que sobra no queda en el terminal como tecla de la
// pausa, que espera la suya. Casi tan larga como la mayor que guarda un
// terminal de Linux (4095 bytes con su fin): una lectura más corta dejaría
// el resto en el terminal.
TEST_F(AnteUnTerminal, LoQueSobraDeUnaLineaNoEsLaTecla) {
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma());
  ASSERT_TRUE(t.Esperar("Introduzca la parte real: ")) << t.Visto();
  const std::string respuestas = Numeros(1, 16);
  t.Teclear(respuestas + std::string(4000 - respuestas.size(), 'z') + "\r");
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  ASSERT_TRUE(t.Bloqueado()) << t.Visto();
  TeclaYEstadoCero(t);
}

// Cualquier señal que termina el programa por omisión le deja antes el
// terminal como estaba, no solo las del teclado.
struct CasoSenal {
  const char* nombre;
  int senal;
};

std::ostream& operator<<(std::ostream& os, const CasoSenal& caso) {
  return os << caso.nombre;
}

class SenalAnteUnTerminal : public AnteUnTerminal,
                            public ::testing::WithParamInterface<CasoSenal> {};

TEST_P(SenalAnteUnTerminal, DevuelveElTerminalYTerminaPorElla) {
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma());
  ASSERT_NO_FATAL_FAILURE(HastaLaPausa(t));
  kill(t.Hijo(), GetParam().senal);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), GetParam().senal);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(
    Senales, SenalAnteUnTerminal,
    ::testing::Values(CasoSenal{"SIGINT", SIGINT}, CasoSenal{"SIGTERM", SIGTERM},
                      CasoSenal{"SIGUSR1", SIGUSR1}, CasoSenal{"SIGUSR2", SIGUSR2},
                      CasoSenal{"SIGALRM", SIGALRM}, CasoSenal{"SIGVTALRM", SIGVTALRM},
                      CasoSenal{"SIGPROF", SIGPROF}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// ---- Con un bash de verdad ----

// Una palabra para sh, entre comillas simples.
std::string Entrecomillada(const std::string& palabra) {
  std::string entre = "'";
  for (char c : palabra) entre += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return entre + "'";
}

const std::string kIndicador = "(bash) ";

// Un intérprete de órdenes de verdad en el terminal, con un entorno limpio,
// un indicador propio y los mensajes en inglés de siempre.
Terminal Interprete(std::vector<std::string> orden) {
  const char* ruta = std::getenv("PATH");
  orden.insert(orden.begin(), {"env", "-i", std::string("PATH=") + (ruta ? ruta : "/usr/bin:/bin"),
                               "PS1=" + kIndicador, "HISTFILE=/dev/null", "LC_ALL=C",
                               "TERM=dumb"});
  return Terminal::Ejecutar(orden);
}

// Un bash interactivo, con control de trabajos: sin ficheros de inicio ni
// historia, sin readline (lee cada línea en el modo canónico del terminal,
// como la teclea una persona) o con él, y con el aviso de cada trabajo que
// se detiene en cuanto se detiene (-b).
Terminal Bash(bool conReadline = false) {
  std::vector<std::string> orden = {"bash", "--norc", "--noprofile", "-i", "-b"};
  if (!conReadline) orden.insert(orden.begin() + 3, "--noediting");
  return Interprete(orden);
}

// Un dash interactivo, con control de trabajos: no devuelve el terminal a
// su modo cuando un trabajo se detiene, a diferencia de bash.
Terminal Dash() { return Interprete({"dash", "-i"}); }

// Cómo se lanza el programa en el intérprete: `antes` va delante en el sh
// que lo ejecuta (un trap), `delante` delante del programa, en la misma
// orden (un lanzador, env --block-signal), y `detras` tras la orden entera
// (un tubo, " | cat").
struct Lanzamiento {
  std::string antes;
  std::vector<std::string> delante;
  std::string detras;
};

// Teclea en el intérprete la orden que ejecuta el programa como un trabajo,
// que escribe antes su número ("[programa PID]", con el corchete en octal
// para que el eco de la orden no lo tenga), y devuelve ese número.
pid_t LanzarEnBash(Terminal& t, const Lanzamiento& como = {}) {
  std::string orden =
      "sh -c '" + como.antes + "printf \"\\133programa %d]\" $$; exec \"$@\"' sh";
  for (const std::string& palabra : como.delante) orden += " " + Entrecomillada(palabra);
  for (const std::string& palabra : OrdenDelPrograma()) orden += " " + Entrecomillada(palabra);
  t.Teclear(orden + como.detras + "\r");
  return t.Programa();
}

// Espera el indicador del intérprete de `t`, lanza en él el programa
// (LanzarEnBash) y espera su pausa; su número queda en `programa`.
void LanzarHastaLaPausa(Terminal& t, pid_t& programa, const Lanzamiento& como = {}) {
  ASSERT_TRUE(t.Esperar(kIndicador)) << t.Visto();
  programa = LanzarEnBash(t, como);
  ASSERT_GT(programa, 0) << t.Visto();
  ASSERT_NO_FATAL_FAILURE(HastaLaPausa(t, programa));
}

// Detiene el programa del primer plano con `senal`, desde fuera, y espera a
// que el intérprete lo vea y pida otra orden.
void DetenerDesdeFuera(Terminal& t, pid_t programa, int senal) {
  const std::size_t marca = t.Visto().size();
  ASSERT_EQ(kill(programa, senal), 0);
  ASSERT_TRUE(t.Detenido(programa)) << t.Visto();
  ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
}

// fg en el intérprete: el programa tiene el terminal y duerme en la espera
// de su tecla. Antes de teclear nada más, hasta que el intérprete le da el
// terminal: sin el modo canónico, con la orden podría leer lo que sigue.
void SeguirConFg(Terminal& t, pid_t programa) {
  const pid_t grupo = getpgid(programa);
  t.Teclear("fg\r");
  ASSERT_TRUE(t.Hasta([&t, grupo] { return t.PrimerPlano() == grupo; },
                      "el intérprete nunca le dio el terminal con fg"));
  ASSERT_TRUE(t.Bloqueado(programa)) << t.Visto();
}

// La tecla de la pausa (`tecla`), que espera en primer plano: el programa
// termina, el terminal queda como lo tenía el intérprete (`suModo`, o el del
// principio), y su estado es 0.
void TeclaYEstadoCeroEnElInterprete(Terminal& t, const termios* suModo = nullptr,
                                    const std::string& tecla = "x") {
  std::size_t marca = t.Visto().size();
  t.Teclear(tecla);
  ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
  EXPECT_TRUE(MismosAjustes(suModo != nullptr ? *suModo : t.Iniciales(), t.Ajustes()));
  marca = t.Visto().size();
  t.Teclear("echo \"[estado $?]\"\r");
  EXPECT_TRUE(t.Esperar("[estado 0]", marca)) << t.Visto();
  t.Teclear("exit\r");
  const int estado = t.Terminar();
  EXPECT_TRUE(WIFEXITED(estado)) << t.Visto();
}

// Un paso de la sesión: una señal que se envía al programa desde fuera (kill
// en otro terminal), o una orden tecleada en bash ("" es un Intro solo).
struct PasoEnBash {
  int senal;
  const char* orden;
};

struct CasoBash {
  const char* nombre;
  std::vector<PasoEnBash> pasos;
  // Si el programa empieza con SIGCONT ignorada, como bajo un padre que la
  // ignora: no sabe cuándo sigue.
  bool sinSIGCONT = false;
};

std::ostream& operator<<(std::ostream& os, const CasoBash& caso) { return os << caso.nombre; }

class ControlDeTrabajosEnBash : public AnteUnTerminal,
                                public ::testing::WithParamInterface<CasoBash> {};

// Se detenga como se detenga en la pausa, y se siga como se siga, el programa
// devuelve el terminal a bash, no lee el terminal desde el segundo plano (se
// detiene otra vez en cuanto lo toca, sin dar vueltas), y con fg vuelve a su
// modo y espera otra vez su tecla. Al final, el terminal queda como bash lo
// tenía y el estado es 0.
TEST_P(ControlDeTrabajosEnBash, ConFgEsperaOtraVezSuTecla) {
  Terminal t = Bash();
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(
      LanzarHastaLaPausa(t, programa, {GetParam().sinSIGCONT ? "trap \"\" CONT; " : "", {}, ""}));
  bool enPrimerPlano = true;
  for (const PasoEnBash& paso : GetParam().pasos) {
    const std::size_t marca = t.Visto().size();
    if (paso.orden == nullptr) {
      ASSERT_EQ(kill(programa, paso.senal), 0);
      ASSERT_TRUE(t.Detenido(programa)) << t.Visto();
      // bash lo ve detenido, toma el terminal con su modo y pide otra orden.
      if (enPrimerPlano) {
        ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
      }
      enPrimerPlano = false;
      continue;
    }
    t.Teclear(std::string(paso.orden) + "\r");
    const std::string orden = paso.orden;
    if (orden == "fg") {
      ASSERT_TRUE(t.EnCrudo()) << t.Visto();
      ASSERT_TRUE(t.Bloqueado(programa)) << t.Visto();
      enPrimerPlano = true;
    } else if (orden == "bg") {
      // En segundo plano vuelve a su modo, y eso lo detiene: bash lo dice
      // en seguida (-b), y jobs -l dice por qué.
      ASSERT_TRUE(t.Esperar("Stopped", marca + orden.size())) << t.Visto();
      ASSERT_TRUE(t.Detenido(programa));
      const std::size_t trabajos = t.Visto().size();
      t.Teclear("jobs -l\r");
      ASSERT_TRUE(t.Esperar("Stopped (tty output)", trabajos)) << t.Visto();
      ASSERT_TRUE(t.Esperar(kIndicador, trabajos)) << t.Visto();
    } else {
      ASSERT_TRUE(t.Esperar(kIndicador, marca + orden.size())) << t.Visto();
      ASSERT_TRUE(t.Detenido(programa)) << t.Visto();
    }
  }
  EXPECT_FALSE(t.Ajustes().c_lflag & ECHO);
  TeclaYEstadoCeroEnElInterprete(t);
}

INSTANTIATE_TEST_SUITE_P(
    Sesiones, ControlDeTrabajosEnBash,
    ::testing::Values(
        CasoBash{"SIGTSTPYfg", {{SIGTSTP, nullptr}, {0, "fg"}}},
        CasoBash{"SIGSTOPYfg", {{SIGSTOP, nullptr}, {0, "fg"}}},
        CasoBash{"SIGSTOPbgIntroYfg", {{SIGSTOP, nullptr}, {0, "bg"}, {0, ""}, {0, "fg"}}},
        CasoBash{"SIGSTOPbgSIGTSTPYfg",
                 {{SIGSTOP, nullptr}, {0, "bg"}, {SIGTSTP, nullptr}, {0, "fg"}}},
        CasoBash{"DosSIGTSTPYfg", {{SIGTSTP, nullptr}, {SIGTSTP, nullptr}, {0, "fg"}}},
        CasoBash{"SIGTSTPbgYfg", {{SIGTSTP, nullptr}, {0, "bg"}, {0, "fg"}}},
        CasoBash{"SinSIGCONTSIGTSTPYfg", {{SIGTSTP, nullptr}, {0, "fg"}}, true}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Con readline, bash pone su propio modo en el terminal en cuanto ve
// detenido el programa por SIGSTOP, que el programa no puede atender. Un
// SIGCONT desde fuera lo sigue en segundo plano: el programa no pisa ese
// modo con el suyo de antes (le rompería a readline la edición de la línea)
// y se detiene al tocar el terminal. Con fg espera otra vez su tecla.
TEST_F(AnteUnTerminal, ConReadlineUnSIGCONTDesdeFueraDejaSuModo) {
  Terminal t = Bash(true);
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(LanzarHastaLaPausa(t, programa));
  ASSERT_NO_FATAL_FAILURE(DetenerDesdeFuera(t, programa, SIGSTOP));
  // El modo de readline: sin el modo canónico, como el de la pausa, pero
  // con Ctrl-Z, que la pausa no tiene.
  ASSERT_TRUE(t.Hasta([&t] {
    const termios ahora = t.Ajustes();
    return !(ahora.c_lflag & ICANON) && ahora.c_cc[VSUSP] != _POSIX_VDISABLE;
  }, "readline nunca puso su modo"));
  const termios deReadline = t.Ajustes();
  // Sigue, y se detiene otra vez al tocar el terminal (kill lo despierta
  // antes de volver: la parada que se espera es la nueva), sin haber tocado
  // el modo de readline: ni con el suyo ni con el de antes. Se mira en
  // cuanto se detiene, antes de que bash lea otra línea y readline ponga el
  // suyo otra vez.
  ASSERT_EQ(kill(programa, SIGCONT), 0);
  ASSERT_TRUE(t.Detenido(programa));
  EXPECT_TRUE(ModosIguales(deReadline, t.Ajustes())) << "la pausa cambió el modo de readline";
  const std::size_t marca = t.Visto().size();
  t.Teclear("jobs -l\r");
  ASSERT_TRUE(t.Esperar("Stopped (tty output)", marca)) << t.Visto();
  ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
  EXPECT_TRUE(MismosAjustes(deReadline, t.Ajustes()));
  t.Teclear("fg\r");
  ASSERT_TRUE(t.Hasta([&t] { return t.Ajustes().c_cc[VSUSP] == _POSIX_VDISABLE; },
                      "tras fg, la pausa nunca volvió a su modo"));
  ASSERT_TRUE(t.Bloqueado(programa));
  TeclaYEstadoCeroEnElInterprete(t, &deReadline);
}

// Los hijos del proceso, en el orden en que los creó.
std::vector<pid_t> HijosDe(pid_t proceso) {
  const std::string numero = std::to_string(proceso);
  std::ifstream lista("/proc/" + numero + "/task/" + numero + "/children");
  std::vector<pid_t> hijos;
  for (long hijo; lista >> hijo;) hijos.push_back(static_cast<pid_t>(hijo));
  return hijos;
}

// El primer hijo del proceso, o -1.
pid_t HijoDe(pid_t proceso) {
  const std::vector<pid_t> hijos = HijosDe(proceso);
  return hijos.empty() ? -1 : hijos.front();
}

// Con la salida por un tubo (cmatriz | cat), o desde un guion que lo
// ejecuta (sin ser el primero de su grupo), el trabajo entero detenido
// desde fuera. Con bg, el programa se detiene otra vez con el terminal como
// lo tenía el intérprete. bash ya puso su modo: la pausa, que lo ve
// distinto del suyo, no lo toca, y al ir a poner el suyo desde el segundo
// plano el núcleo detiene el trabajo (SIGTTOU, que es del grupo entero), y
// bash lo dice. dash dejó el de la pausa: la pausa ve que ya no es del
// primer plano, lo devuelve y se detiene ella. Con fg (en dash, sin bg
// antes: con su modo y en el primer plano, aunque su número no sea el del
// grupo) pone su modo y espera su tecla.
struct CasoTubo {
  const char* nombre;
  Terminal (*interprete)();
  Lanzamiento como;
  bool enUnGuion;  // el programa es hijo del sh que escribe su número
  bool bg;
  // Si con bg se detiene el trabajo entero: el intérprete lo dice, y solo
  // entonces fg lo sigue (bash, si aún lo cree en marcha, solo le da el
  // terminal).
  bool trabajoDetenido;
};

std::ostream& operator<<(std::ostream& os, const CasoTubo& caso) { return os << caso.nombre; }

class TrabajoConUnTubo : public AnteUnTerminal,
                         public ::testing::WithParamInterface<CasoTubo> {};

TEST_P(TrabajoConUnTubo, DetenidoEnteroSigueComoCualquierPrograma) {
  const CasoTubo& caso = GetParam();
  Terminal t = caso.interprete();
  ASSERT_TRUE(t.Esperar(kIndicador)) << t.Visto();
  // El primero del trabajo, cuyo número es el del grupo.
  const pid_t grupo = LanzarEnBash(t, caso.como);
  ASSERT_GT(grupo, 0) << t.Visto();
  pid_t programa = grupo;
  if (caso.enUnGuion) {
    ASSERT_TRUE(t.Hasta([&] { return (programa = HijoDe(grupo)) > 0; },
                        "el guion nunca ejecutó el programa"));
  }
  ASSERT_NO_FATAL_FAILURE(HastaLaPausa(t, programa));
  const termios deLaPausa = t.Ajustes();
  std::size_t marca = t.Visto().size();
  ASSERT_EQ(kill(-grupo, SIGSTOP), 0);
  ASSERT_TRUE(t.Detenido(programa));
  ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
  if (caso.bg) {
    marca = t.Visto().size();
    t.Teclear("bg\r");
    // Con el indicador, el intérprete ya le envió SIGCONT: detenido, lo
    // está otra vez.
    ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
    ASSERT_TRUE(t.Detenido(programa)) << t.Visto();
    if (caso.trabajoDetenido) {
      ASSERT_TRUE(t.Esperar("Stopped", marca + 2)) << t.Visto();
    }
    EXPECT_TRUE(ModosIguales(t.Iniciales(), t.Ajustes()))
        << "tras bg, el terminal no quedó como lo tenía el intérprete";
  }
  ASSERT_NO_FATAL_FAILURE(SeguirConFg(t, programa));
  ASSERT_TRUE(ModosIguales(deLaPausa, t.Ajustes())) << "tras fg, la pausa no tiene su modo";
  TeclaYEstadoCeroEnElInterprete(t);
}

const Lanzamiento kConCat = {"", {}, " | cat"};
const Lanzamiento kEnUnGuionConCat = {"", {"sh", "-c", "\"$@\"; :", "sh"}, " | cat"};

INSTANTIATE_TEST_SUITE_P(
    Tubos, TrabajoConUnTubo,
    ::testing::Values(CasoTubo{"EnBashYbg", [] { return Bash(); }, kConCat, false, true, true},
                      CasoTubo{"EnDashYbg", Dash, kConCat, false, true, false},
                      CasoTubo{"UnGuionEnDashYbg", Dash, kEnUnGuionConCat, true, true, false},
                      CasoTubo{"UnGuionEnDashYfg", Dash, kEnUnGuionConCat, true, false, false}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// El estado de salida, como el de waitpid, de un proceso terminado que su
// padre aún no ha recogido (el campo 52 de /proc/PID/stat), o -1.
int EstadoDeSalida(pid_t proceso) {
  if (EstadoDe(proceso) != 'Z') return -1;
  std::ifstream stat("/proc/" + std::to_string(proceso) + "/stat");
  std::string linea;
  std::getline(stat, linea);
  const std::size_t cierre = linea.rfind(')');
  if (cierre == std::string::npos) return -1;
  std::istringstream campos(linea.substr(cierre + 2));
  std::string campo;
  // Tras el nombre, el campo 3 (el estado) es el primero.
  for (int numero = 3; campos >> campo; ++numero)
    if (numero == 52) return std::stoi(campo);
  return -1;
}

// Detenida en segundo plano (SIGSTOP, bg, y al tocar el terminal SIGTTOU),
// kill %1 la termina en seguida, como a cualquier programa, sin esperar a fg.
TEST_F(AnteUnTerminal, EnSegundoPlanoKillLaTerminaEnSeguida) {
  Terminal t = Bash();
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(LanzarHastaLaPausa(t, programa));
  ASSERT_NO_FATAL_FAILURE(DetenerDesdeFuera(t, programa, SIGSTOP));
  std::size_t marca = t.Visto().size();
  t.Teclear("bg\r");
  ASSERT_TRUE(t.Esperar("Stopped", marca + 2)) << t.Visto();
  ASSERT_TRUE(t.Detenido(programa));
  t.Teclear("kill %1\r");
  // Muere por SIGTERM sin seguir en primer plano. Se mira en el programa,
  // terminado y sin recoger: bash a veces no ve su fin hasta mucho después
  // (y dice, con lo que sabía, que seguía detenido).
  int estado = -1;
  ASSERT_TRUE(t.Hasta([programa, &estado] {
    estado = EstadoDeSalida(programa);
    return estado >= 0 || EstadoDe(programa) == '\0';
  }, "el programa nunca terminó tras kill %1")) << t.Visto();
  if (estado >= 0) {
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGTERM) << estado;
  } else {
    EXPECT_TRUE(t.Esperar("Terminated", marca)) << t.Visto();
  }
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// En dash, que no devuelve el terminal a su modo cuando un trabajo se
// detiene: la pausa detenida dos veces con SIGTSTP, con fg entre medias, lo
// devuelve cada vez (su manejador vuelve tras cada parada).
TEST_F(AnteUnTerminal, EnDashDosSIGTSTPConFgEntreMediasDevuelvenElTerminal) {
  Terminal t = Dash();
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(LanzarHastaLaPausa(t, programa));
  for (int vez = 0; vez < 2; ++vez) {
    ASSERT_NO_FATAL_FAILURE(DetenerDesdeFuera(t, programa, SIGTSTP));
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes())) << "la vez " << vez;
    t.Teclear("fg\r");
    ASSERT_TRUE(t.EnCrudo()) << t.Visto();
    ASSERT_TRUE(t.Bloqueado(programa));
  }
  TeclaYEstadoCeroEnElInterprete(t);
}

// En dash, tras SIGSTOP, que no se puede atender, el terminal se queda con
// el modo de la pausa, y dash lee en él: sin eco, pero lee (con VMIN 0
// tomaría su primera lectura por el fin de la entrada, y se iría). fg sigue
// al programa en primer plano, que espera su tecla en su modo.
TEST_F(AnteUnTerminal, EnDashTrasSIGSTOPSeSigueConFg) {
  Terminal t = Dash();
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(LanzarHastaLaPausa(t, programa));
  ASSERT_NO_FATAL_FAILURE(DetenerDesdeFuera(t, programa, SIGSTOP));
  ASSERT_TRUE(t.Bloqueado()) << t.Visto();
  t.Teclear("fg\r");
  ASSERT_TRUE(t.Hasta([programa] { return EstadoDe(programa) != 'T'; },
                      "el programa nunca siguió tras fg"))
      << t.Visto();
  ASSERT_TRUE(t.Bloqueado(programa));
  EXPECT_FALSE(t.Ajustes().c_lflag & (ICANON | ECHO));
  TeclaYEstadoCeroEnElInterprete(t);
}

// Con SIGTTOU ignorada (un trap del intérprete) o bloqueada (un lanzador
// que la bloquea y ejecuta el programa) desde el principio, nada detiene al
// programa por tocar el terminal desde el segundo plano. Detenida con
// SIGSTOP en dash, que deja el terminal con el modo de la pausa, y seguida
// con bg, la pausa sigue esperando su tecla en segundo plano y con su modo,
// como cualquier programa con esa señal así: ni termina ni se detiene.
// Detenida otra vez, con fg la termina su tecla. (Sin detenerla antes, lo
// que se teclea en dash la despertaría en segundo plano, y al ir a leerlo
// SIGTTIN la detendría, como a cualquier programa.)
struct CasoSIGTTOU {
  const char* nombre;
  Lanzamiento como;
};

std::ostream& operator<<(std::ostream& os, const CasoSIGTTOU& caso) { return os << caso.nombre; }

class SIGTTOUDesdeElPrincipio : public AnteUnTerminal,
                                public ::testing::WithParamInterface<CasoSIGTTOU> {};

TEST_P(SIGTTOUDesdeElPrincipio, TrasBgLaPausaSigueEsperandoEnSegundoPlano) {
  Terminal t = Dash();
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(LanzarHastaLaPausa(t, programa, GetParam().como));
  const termios deLaPausa = t.Ajustes();
  ASSERT_NO_FATAL_FAILURE(DetenerDesdeFuera(t, programa, SIGSTOP));
  const std::size_t marca = t.Visto().size();
  t.Teclear("bg\r");
  // Con el indicador, dash ya le envió SIGCONT: la pausa, tras atenderla,
  // duerme otra vez en su espera, o se detiene, o termina, o toca el
  // terminal.
  ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
  char estado = '\0';
  ASSERT_TRUE(t.Hasta(
      [&] {
        estado = EstadoDe(programa);
        return estado == 'S' || estado == 'T' || estado == 'Z' || estado == '\0' ||
               !ModosIguales(deLaPausa, t.Ajustes());
      },
      "tras bg, la pausa nunca volvió a esperar"));
  EXPECT_EQ(estado, 'S') << "tras bg, la pausa no sigue esperando su tecla";
  EXPECT_TRUE(ModosIguales(deLaPausa, t.Ajustes())) << "tras bg, la pausa tocó el terminal";
  ASSERT_EQ(kill(programa, SIGSTOP), 0);
  ASSERT_TRUE(t.Detenido(programa));
  ASSERT_NO_FATAL_FAILURE(SeguirConFg(t, programa));
  ASSERT_TRUE(ModosIguales(deLaPausa, t.Ajustes())) << "tras fg, la pausa no tiene su modo";
  TeclaYEstadoCeroEnElInterprete(t);
}

INSTANTIATE_TEST_SUITE_P(
    Heredada, SIGTTOUDesdeElPrincipio,
    ::testing::Values(CasoSIGTTOU{"Ignorada", {"trap \"\" TTOU; ", {}, ""}},
                      CasoSIGTTOU{"Bloqueada", {"", {"env", "--block-signal=TTOU"}, ""}}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Detenida con SIGSTOP en dash, que deja el terminal con el modo de la
// pausa, quien la usa cambia con stty uno de sus ajustes, o lo deja otra
// vez justo como lo tenía la pausa, antes de seguirla. La pausa distingue su
// modo de cualquier otro por cada campo. Con fg, si es otro, pone otra vez
// el suyo, y su tecla (Ctrl-S, una letra sin Intro, Ctrl-Z) vuelve a ser una
// tecla. Con bg, antes de fg: si es el suyo, lo devuelve y se detiene al
// tocar el terminal desde el segundo plano; si es otro, no lo toca.
struct CasoAjusteEnDash {
  const char* nombre;
  std::string stty;
  bool elDeLaPausa;  // lo que deja stty: el modo de la pausa, u otro
  bool bg;
  std::string tecla;
};

std::ostream& operator<<(std::ostream& os, const CasoAjusteEnDash& caso) {
  return os << caso.nombre;
}

class AjusteTrasSIGSTOP : public AnteUnTerminal,
                          public ::testing::WithParamInterface<CasoAjusteEnDash> {};

TEST_P(AjusteTrasSIGSTOP, LaPausaDistingueSuModoDeCualquierOtro) {
  const CasoAjusteEnDash& caso = GetParam();
  Terminal t = Dash();
  pid_t programa;
  ASSERT_NO_FATAL_FAILURE(LanzarHastaLaPausa(t, programa));
  const termios deLaPausa = t.Ajustes();
  ASSERT_NO_FATAL_FAILURE(DetenerDesdeFuera(t, programa, SIGSTOP));
  std::size_t marca = t.Visto().size();
  t.Teclear(caso.stty + "\r");
  ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
  const termios delUsuario = t.Ajustes();
  ASSERT_EQ(ModosIguales(deLaPausa, delUsuario), caso.elDeLaPausa) << caso.stty;
  if (caso.bg) {
    marca = t.Visto().size();
    t.Teclear("bg\r");
    // Con el indicador, dash ya le envió SIGCONT: detenida, lo está otra vez.
    ASSERT_TRUE(t.Esperar(kIndicador, marca)) << t.Visto();
    ASSERT_TRUE(t.Detenido(programa)) << t.Visto();
    if (caso.elDeLaPausa) {
      EXPECT_TRUE(ModosIguales(t.Iniciales(), t.Ajustes())) << "tras bg, no devolvió el terminal";
    } else {
      EXPECT_TRUE(ModosIguales(delUsuario, t.Ajustes())) << "tras bg, tocó un modo que no es suyo";
    }
  }
  ASSERT_NO_FATAL_FAILURE(SeguirConFg(t, programa));
  ASSERT_TRUE(ModosIguales(deLaPausa, t.Ajustes())) << "tras fg, la pausa no tiene su modo";
  TeclaYEstadoCeroEnElInterprete(t, nullptr, caso.tecla);
}

INSTANTIATE_TEST_SUITE_P(
    Ajustes, AjusteTrasSIGSTOP,
    ::testing::Values(
        CasoAjusteEnDash{"ControlDeFlujo", "stty ixon", false, false, "\x13"},
        CasoAjusteEnDash{"ModoCanonicoYEco", "stty icanon echo", false, false, "x"},
        CasoAjusteEnDash{"CtrlZ", "stty susp ^Z", false, false, "\x1a"},
        CasoAjusteEnDash{"SalidaSinProcesar", "stty -opost", false, false, "x"},
        CasoAjusteEnDash{"ColgarAlCerrar", "stty hupcl", false, false, "x"},
        CasoAjusteEnDash{"ElDeLaPausa", "stty ixon; stty -ixon", true, false, "x"},
        CasoAjusteEnDash{"ControlDeFlujoYbg", "stty ixon", false, true, "\x13"},
        CasoAjusteEnDash{"ElDeLaPausaYbg", "stty ixon; stty -ixon", true, true, "x"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Sin ningún descriptor libre (RLIMIT_NOFILE de 3, los de la entrada, la
// salida y los errores), la pausa espera igual: no necesita ninguno propio.
TEST_F(AnteUnTerminal, SinDescriptoresLibresLaPausaEspera) {
  if (!CMATRIZ_ESTATICO) GTEST_SKIP() << "el programa no es estático";
  if (std::getenv("CMATRIZ_LANZADOR") != nullptr) GTEST_SKIP() << "bajo un lanzador";
  std::vector<std::string> orden = {"prlimit", "--nofile=3"};
  for (const std::string& palabra : OrdenDelPrograma()) orden.push_back(palabra);
  Terminal t = Terminal::Ejecutar(orden);
  ASSERT_NO_FATAL_FAILURE(HastaLaPausa(t));
  TeclaYEstadoCero(t);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// Lo que el programa hace ante un terminal con strace, que pone en sus
// llamadas lo que no se puede provocar desde fuera: un error, una
// interrupción, un byte que otro lector se lleva. El hijo del terminal es
// strace, y el programa, su hijo.
class ConStrace : public AnteUnTerminal {
 protected:
  void SetUp() override {
    AnteUnTerminal::SetUp();
    if (IsSkipped()) return;
    if (std::getenv("CMATRIZ_LANZADOR") != nullptr) GTEST_SKIP() << "bajo un lanzador";
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin strace";
  }

  // La orden del programa bajo strace, que anota las llamadas `traza` en
  // `registro`, con `mas` como opciones de strace.
  static std::vector<std::string> Orden(const std::string& registro, const std::string& traza,
                                        const std::vector<std::string>& mas) {
    std::vector<std::string> orden = {"strace", "-qq", "-o", registro, "-e", "trace=" + traza};
    orden.insert(orden.end(), mas.begin(), mas.end());
    for (const std::string& palabra : OrdenDelPrograma()) orden.push_back(palabra);
    return orden;
  }

  // Hasta la pausa: Ctrl-D en la primera pregunta, y el aviso.
  static void HastaElAviso(Terminal& t) {
    ASSERT_TRUE(t.Esperar("Introduzca la parte real: ")) << t.Visto();
    t.Teclear("\x04");
    ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  }

  // La orden con sh delante, que tras el programa dice su estado y lo que
  // quedó en el terminal: "[ESTADO][lee]", y entre corchetes lo que lee
  // hasta el fin de la línea ("[lee]\r\n[]" si no quedó nada).
  static std::vector<std::string> ConSh(std::vector<std::string> orden) {
    orden.insert(orden.begin(), {"sh", "-c",
                                 "\"$@\"; printf '[%d][lee]' $?; IFS= read -r resto; "
                                 "printf '[%s]' \"$resto\"",
                                 "sh"});
    return orden;
  }

  // Con ConSh: la pausa, `tecla`, y lo que lee sh tras el programa, con un
  // Intro tras lo que quedó.
  static void HastaElResto(Terminal& t, const std::string& tecla) {
    ASSERT_NO_FATAL_FAILURE(HastaElAviso(t));
    ASSERT_TRUE(t.EnCrudo());
    t.Teclear(tecla);
    ASSERT_TRUE(t.Esperar("[lee]")) << t.Visto();
    t.Teclear("\r");
    t.Terminar();
  }

  // Cuántas llamadas `llamada` anotó strace en `registro` hasta la primera
  // línea (de esa u otra llamada) que empieza por `hasta`, ella incluida; 0
  // si no la hay.
  static int LlamadasHasta(const std::string& registro, const std::string& llamada,
                           const std::string& hasta) {
    std::ifstream lineas(registro);
    int llamadas = 0;
    for (std::string linea; std::getline(lineas, linea);) {
      if (linea.rfind(llamada + "(", 0) == 0) ++llamadas;
      if (linea.rfind(hasta, 0) == 0) return llamadas;
    }
    ADD_FAILURE() << "sin «" << hasta << "» en lo que anotó strace: " << Leer(registro);
    return 0;
  }

  // Hasta el aviso y, sin tecla, hasta que el programa termina solo: no se
  // queda esperando una (dormido) ni da vueltas. El terminal queda devuelto
  // y strace anotó `anotado`; `estado`, el de waitpid.
  static void SinTeclaTermina(Terminal& t, const std::string& registro,
                              const std::string& anotado, int& estado) {
    ASSERT_NO_FATAL_FAILURE(HastaElAviso(t));
    const pid_t programa = HijoDe(t.Hijo());
    bool termino = false;
    ASSERT_TRUE(t.Hasta(
        [&] {
          termino = !t.Vivo();
          return termino || EstadoDe(programa) == 'S';
        },
        "el programa nunca terminó ni esperó"));
    ASSERT_TRUE(termino) << "el programa espera una tecla: " << t.Visto();
    estado = t.Terminar();
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
    EXPECT_NE(Leer(registro).find(anotado), std::string::npos) << Leer(registro);
  }

  // La pausa, una tecla y el final, con estado 0.
  static void PausaYTecla(Terminal& t) {
    ASSERT_NO_FATAL_FAILURE(HastaElAviso(t));
    ASSERT_TRUE(t.EnCrudo());
    t.Teclear("x");
    const int estado = t.Terminar();
    ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
    EXPECT_EQ(WEXITSTATUS(estado), 0);
  }

  // El número, entre las ioctl que anotó strace en una ejecución entera con
  // su tecla, de la primera o la última TCSETS (la que pone el modo de la
  // pausa, la que lo devuelve); 0 si no hay ninguna.
  int NumeroDeTcsets(bool ultima) {
    const std::string registro = directorio_.Dentro("antes");
    {
      Terminal t = Terminal::Ejecutar(Orden(registro, "ioctl", {}));
      PausaYTecla(t);
      EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
    }
    std::ifstream lineas(registro);
    int llamadas = 0, numero = 0;
    for (std::string linea; std::getline(lineas, linea);) {
      if (linea.rfind("ioctl(", 0) != 0) continue;
      ++llamadas;
      if (linea.find("TCSETS") != std::string::npos && (ultima || numero == 0)) numero = llamadas;
    }
    EXPECT_GT(numero, 0) << Leer(registro);
    return numero;
  }

  DirectorioTemporal directorio_;
};

// Una interrupción (EINTR) en la llamada que devuelve el terminal se repite:
// el terminal no queda en crudo.
TEST_F(ConStrace, UnaInterrupcionAlDevolverElTerminalSeRepite) {
  const int ultima = NumeroDeTcsets(true);
  ASSERT_GT(ultima, 0);
  const std::string registro = directorio_.Dentro("registro");
  Terminal t = Terminal::Ejecutar(
      Orden(registro, "ioctl", {"-e", "inject=ioctl:error=EINTR:when=" + std::to_string(ultima)}));
  ASSERT_NO_FATAL_FAILURE(PausaYTecla(t));
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  const std::string inyectada = Leer(registro);
  EXPECT_NE(inyectada.find("TCSETS"), std::string::npos);
  EXPECT_NE(inyectada.find("EINTR (Interrupted system call) (INJECTED)"), std::string::npos)
      << inyectada;
}

// Si no puede poner el terminal en su modo (EIO), la pausa no espera: el
// programa termina sin tecla, con estado 0 y el terminal como estaba.
TEST_F(ConStrace, SiNoPuedePonerSuModoNoEspera) {
  const int primera = NumeroDeTcsets(false);
  ASSERT_GT(primera, 0);
  const std::string registro = directorio_.Dentro("registro");
  Terminal t = Terminal::Ejecutar(
      Orden(registro, "ioctl", {"-e", "inject=ioctl:error=EIO:when=" + std::to_string(primera)}));
  int estado;
  ASSERT_NO_FATAL_FAILURE(
      SinTeclaTermina(t, registro, "EIO (Input/output error) (INJECTED)", estado));
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

// Otro lector del terminal se lleva el byte que vio ppoll (strace hace que
// ppoll diga que hay uno sin haberlo): la pausa sigue esperando, en read, y
// una señal que termina la termina en seguida, con el terminal devuelto.
TEST_F(ConStrace, SiOtroLectorSeLlevaElByteSigueEsperandoYUnaSenalLaTermina) {
  const std::string registro = directorio_.Dentro("registro");
  Terminal t =
      Terminal::Ejecutar(Orden(registro, "ppoll", {"-e", "inject=ppoll:retval=1:when=1"}));
  ASSERT_NO_FATAL_FAILURE(HastaElAviso(t));
  ASSERT_TRUE(t.EnCrudo());
  const pid_t programa = HijoDe(t.Hijo());
  ASSERT_GT(programa, 0);
  ASSERT_TRUE(t.Bloqueado(programa)) << t.Visto();
  ASSERT_EQ(kill(programa, SIGTERM), 0);
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  EXPECT_NE(Leer(registro).find("= 1 (INJECTED)"), std::string::npos) << Leer(registro);
}

// Una señal que llega con la tecla, después de que ppoll la vea y antes de
// leerla (strace la envía al entrar en el rt_sigprocmask que desbloquea las
// señales para el read), manda sobre ella: el programa termina por la señal
// y la tecla queda para quien lea después, aquí el sh que lo ejecutó.
TEST_F(ConStrace, UnaSenalQueLlegaConLaTeclaMandaSobreElla) {
  // Primero, cuál es ese rt_sigprocmask: el último antes del read de la x.
  const std::string antes = directorio_.Dentro("antes");
  {
    Terminal t = Terminal::Ejecutar(ConSh(Orden(antes, "rt_sigprocmask,read", {})));
    ASSERT_NO_FATAL_FAILURE(HastaElResto(t, "x"));
    ASSERT_NE(t.Visto().find("[lee]\r\n[]"), std::string::npos) << t.Visto();
  }
  const int elDeLaTecla = LlamadasHasta(antes, "rt_sigprocmask", "read(0, \"x\", 1)");
  ASSERT_GT(elDeLaTecla, 0);
  const std::string registro = directorio_.Dentro("registro");
  Terminal t = Terminal::Ejecutar(ConSh(Orden(
      registro, "rt_sigprocmask,read",
      {"-e", "inject=rt_sigprocmask:signal=SIGTERM:when=" + std::to_string(elDeLaTecla)})));
  ASSERT_NO_FATAL_FAILURE(HastaElResto(t, "x"));
  EXPECT_NE(t.Visto().find("[lee]\r\n[x]"), std::string::npos) << t.Visto();
  EXPECT_NE(Leer(registro).find("+++ killed by SIGTERM +++"), std::string::npos)
      << Leer(registro);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// Una tecla y SIGCONT que llegan mientras ppoll está retenida, antes de que
// empiece: la tecla ya espera (tecleada con el Ctrl-D de la primera
// pregunta, queda en el terminal) y strace envía SIGCONT al entrar en la
// llamada, con el programa detenido en ella. SIGCONT no termina la pausa,
// que sigue en primer plano y se lleva la tecla: no queda nada.
TEST_F(ConStrace, UnaTeclaYSIGCONTConPpollRetenidaSeLeeLaTecla) {
  const std::string registro = directorio_.Dentro("registro");
  Terminal t = Terminal::Ejecutar(
      ConSh(Orden(registro, "ppoll", {"-e", "inject=ppoll:signal=SIGCONT:when=1"})));
  ASSERT_TRUE(t.Esperar("Introduzca la parte real: ")) << t.Visto();
  t.Teclear("\x04x");
  ASSERT_TRUE(t.Esperar("[lee]")) << t.Visto();
  t.Teclear("\r");
  t.Terminar();
  EXPECT_NE(t.Visto().find("[0][lee]\r\n[]"), std::string::npos) << t.Visto();
  EXPECT_NE(Leer(registro).find("--- SIGCONT"), std::string::npos) << Leer(registro);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

// SIGTERM que llega mientras está retenido el tcsetattr que pone el modo de
// la pausa (strace la envía al entrar en la llamada): la pausa termina en
// seguida por ella, sin esperar la tecla, con el terminal devuelto.
TEST_F(ConStrace, SIGTERMConElModoRetenidoLaTerminaEnSeguida) {
  const int primera = NumeroDeTcsets(false);
  ASSERT_GT(primera, 0);
  const std::string registro = directorio_.Dentro("registro");
  Terminal t = Terminal::Ejecutar(Orden(
      registro, "ioctl", {"-e", "inject=ioctl:signal=SIGTERM:when=" + std::to_string(primera)}));
  int estado;
  ASSERT_NO_FATAL_FAILURE(SinTeclaTermina(t, registro, "+++ killed by SIGTERM +++", estado));
  ASSERT_TRUE(WIFSIGNALED(estado)) << t.Visto();
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
}

// Si ppoll falla (ENOMEM, cada vez), la pausa no da vueltas repitiéndola ni
// espera en read una tecla que no ha visto: termina con estado 0 tras una
// sola llamada, con el terminal devuelto.
TEST_F(ConStrace, SiPpollFallaNiDaVueltasNiEspera) {
  const std::string registro = directorio_.Dentro("registro");
  Terminal t =
      Terminal::Ejecutar(Orden(registro, "ppoll,read", {"-e", "inject=ppoll:error=ENOMEM"}));
  int estado;
  ASSERT_NO_FATAL_FAILURE(
      SinTeclaTermina(t, registro, "ENOMEM (Cannot allocate memory) (INJECTED)", estado));
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  const std::string anotado = Leer(registro);
  EXPECT_EQ(anotado.find("ppoll("), anotado.rfind("ppoll(")) << "la repite: " << anotado;
}

// Si read da el fin (0) o falla (EIO) a mitad de una tecla (ESC [ 1 ~, con
// ESC y [ ya leídos), la pausa termina, y lo que no tomó queda para quien
// lea después. (Una tabla dentro de la prueba: las de ConStrace se omiten
// juntas por su nombre con los sanitizadores, que no van bajo ptrace.)
TEST_F(ConStrace, SiReadFallaAMitadDeUnaTeclaLoQueNoTomoQueda) {
  // Primero, cuál es el read del ESC.
  const std::string tecla = "\x1b[1~";
  const std::string antes = directorio_.Dentro("antes");
  {
    Terminal t = Terminal::Ejecutar(ConSh(Orden(antes, "read", {})));
    ASSERT_NO_FATAL_FAILURE(HastaElResto(t, tecla));
    ASSERT_NE(t.Visto().find("[0][lee]\r\n[]"), std::string::npos) << t.Visto();
  }
  const int delEsc = LlamadasHasta(antes, "read", "read(0, \"\\33\", 1)");
  ASSERT_GT(delEsc, 0);
  for (const std::string inyeccion : {"retval=0", "error=EIO"}) {
    SCOPED_TRACE(inyeccion);
    const std::string registro = directorio_.Dentro(inyeccion);
    Terminal t = Terminal::Ejecutar(ConSh(Orden(
        registro, "read",
        {"-e", "inject=read:" + inyeccion + ":when=" + std::to_string(delEsc + 2)})));
    ASSERT_NO_FATAL_FAILURE(HastaElResto(t, tecla));
    EXPECT_NE(t.Visto().find("[0][lee]\r\n[1~]"), std::string::npos) << t.Visto();
    EXPECT_NE(Leer(registro).find("(INJECTED)"), std::string::npos) << Leer(registro);
    EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
  }
}

// Dos señales que le llegan a la vez, detenido en la pausa: al seguir
// termina por la misma que un programa sin pausa (sleep), la que el núcleo
// da antes: los fallos primero, y después la de menor número. Bajo un
// lanzador el orden sería el suyo.
struct CasoPar {
  const char* nombre;
  int primera;
  int segunda;
};

std::ostream& operator<<(std::ostream& os, const CasoPar& caso) { return os << caso.nombre; }

class DosSenalesALaVez : public AnteUnTerminal, public ::testing::WithParamInterface<CasoPar> {};

// Detiene al hijo del terminal, le envía las dos señales y lo sigue; la
// señal por la que muere, o 0.
int MuerePorLasDos(Terminal& t, const CasoPar& caso) {
  if (!t.Detener()) return 0;
  kill(t.Hijo(), caso.primera);
  kill(t.Hijo(), caso.segunda);
  kill(t.Hijo(), SIGCONT);
  const int estado = t.Terminar();
  return WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
}

TEST_P(DosSenalesALaVez, TerminaPorLaDeUnProgramaSinPausa) {
  if (std::getenv("CMATRIZ_LANZADOR") != nullptr) GTEST_SKIP() << "bajo un lanzador";
  Terminal sinPausa = Terminal::Ejecutar({"sleep", "600"});
  ASSERT_TRUE(sinPausa.Bloqueado());
  const int esperada = MuerePorLasDos(sinPausa, GetParam());
  ASSERT_NE(esperada, 0);
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma());
  ASSERT_NO_FATAL_FAILURE(HastaLaPausa(t));
  EXPECT_EQ(MuerePorLasDos(t, GetParam()), esperada);
  EXPECT_TRUE(MismosAjustes(t.Iniciales(), t.Ajustes()));
}

INSTANTIATE_TEST_SUITE_P(
    Pares, DosSenalesALaVez,
    ::testing::Values(CasoPar{"HUPyTERM", SIGTERM, SIGHUP}, CasoPar{"HUPyQUIT", SIGQUIT, SIGHUP},
                      CasoPar{"HUPyABRT", SIGABRT, SIGHUP}, CasoPar{"TERMyXCPU", SIGXCPU, SIGTERM},
                      CasoPar{"HUPyTRAP", SIGHUP, SIGTRAP},
                      CasoPar{"HUPyRTMIN", SIGRTMIN, SIGHUP},
                      CasoPar{"TERMyUSR1", SIGTERM, SIGUSR1},
                      CasoPar{"SEGVyBUS", SIGSEGV, SIGBUS}, CasoPar{"TERMySYS", SIGTERM, SIGSYS},
                      CasoPar{"TSTPyVTALRM", SIGVTALRM, SIGTSTP}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Los dos bordes de double: un texto fuera de él, por arriba (1e400) o por
// abajo (1e-400, tan cerca de 0 que en double sería 0), no es un número y
// termina la lectura, y lo que le sigue ya no se lee. Uno dentro de double
// pero fuera de float es infinito o cero, y la lectura sigue: el 5 es la
// parte imaginaria.
struct CasoBorde {
  const char* nombre;
  std::string entrada;
  std::string A;  // el eco de A
};

std::ostream& operator<<(std::ostream& os, const CasoBorde& caso) { return os << caso.nombre; }

class BordeDeDouble : public ::testing::TestWithParam<CasoBorde> {};

TEST_P(BordeDeDouble, FueraTerminaLaLecturaYDentroSigue) {
  const Ejecucion e = Ejecutar(OrdenDelPrograma(), GetParam().entrada);
  EXPECT_EQ(e.codigo, 0);
  const std::string ultima = "Introduzca la parte imaginaria: ";
  const std::size_t tras = e.salida.rfind(ultima);
  ASSERT_NE(tras, std::string::npos) << e.salida;
  std::string eco = "\n\n\n" + GetParam().A + "\n";
  if (EsDeWindows()) eco = ComoEnWindows(eco);
  EXPECT_EQ(e.salida.substr(tras + ultima.size(), eco.size()), eco);
}

INSTANTIATE_TEST_SUITE_P(
    Entradas, BordeDeDouble,
    ::testing::Values(CasoBorde{"PorArriba", "1e400 5\n", "0\t0\t\n0\t0\t"},
                      CasoBorde{"PorAbajo", "1e-400 5\n", "0\t0\t\n0\t0\t"},
                      CasoBorde{"NegativoPorAbajo", "-1e-400 5\n", "0\t0\t\n0\t0\t"},
                      CasoBorde{"DentroPorArriba", "1e300 5\n", "inf+5i\t0\t\n0\t0\t"},
                      CasoBorde{"DentroPorAbajo", "1e-300 5\n", "5i\t0\t\n0\t0\t"},
                      CasoBorde{"NegativoDentroPorArriba", "-1e300 5\n", "-inf+5i\t0\t\n0\t0\t"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Un número de cualquier longitud se lee en memoria que no crece con él y da
// lo mismo que su forma corta. Se le envía al programa por un tubo, a trozos,
// sin tenerlo nunca entero en memoria.
struct CasoEnorme {
  const char* nombre;
  std::string antes;   // lo que precede al relleno
  char relleno;
  std::string despues;  // lo que le sigue
  std::string corto;    // un texto corto que da el mismo float, o falla igual
  // Si tras `despues` va la longitud del relleno, como exponente que lo
  // compensa.
  bool compensado = false;
};

// El resto del diálogo: A(0, 0) es el número enorme y B(0, 0) vale 1, de modo
// que A - B muestra la diferencia con 1 en su última cifra.
const std::string kResto = " 0  0 0  0 0  0 0\n1 0  0 0  0 0  0 0\n";

Ejecucion EjecutarEnorme(const CasoEnorme& caso, std::size_t tamano) {
  Opciones o;
  // Un plazo propio: decenas de megabytes, o un gigabyte
  // (CMATRIZ_TAMANO_ENORME), bajo qemu, son minutos.
  o.segundos = 600;
  std::size_t enviado = 0;
  int fase = 0;
  o.entrada = [&, tamano](std::string& trozo) {
    if (fase == 0) {
      trozo = caso.antes;
      fase = 1;
    } else if (fase == 1 && enviado < tamano) {
      const std::size_t n = std::min<std::size_t>(1 << 20, tamano - enviado);
      trozo.assign(n, caso.relleno);
      enviado += n;
    } else if (fase <= 1) {
      trozo = caso.despues;
      if (caso.compensado) trozo += std::to_string(tamano);
      trozo += kResto;
      fase = 2;
    } else {
      return false;
    }
    return true;
  };
  return Ejecutar(OrdenDelPrograma(), o);
}

class NumeroEnorme : public ::testing::TestWithParam<CasoEnorme> {};

TEST_P(NumeroEnorme, SeLeeEnMemoriaFijaYDaLoMismoQueSuFormaCorta) {
  const CasoEnorme& caso = GetParam();
  // CMATRIZ_TAMANO_ENORME, en bytes, para probar con más (un gigabyte...).
  const char* tamano = std::getenv("CMATRIZ_TAMANO_ENORME");
  const std::size_t grande = tamano ? std::stoull(tamano) : (64u << 20);

  const Ejecucion corta = Ejecutar(OrdenDelPrograma(), caso.corto + kResto);
  const Ejecucion pequena = EjecutarEnorme(caso, 1000);
  const Ejecucion enorme = EjecutarEnorme(caso, grande);
  ASSERT_EQ(corta.codigo, 0);
  EXPECT_EQ(pequena.salida, corta.salida);
  EXPECT_EQ(enorme.salida, corta.salida);
  EXPECT_EQ(enorme.codigo, 0);
  EXPECT_EQ(enorme.errores, "");
  // Lo que ocupa de más con decenas de megabytes de entrada: casi nada.
  EXPECT_LT(enorme.memoriaMaximaKiB, pequena.memoriaMaximaKiB + 1024)
      << "con " << grande << " bytes";
}

// El punto medio entre 1 y 1 + 2^-23 (en double, el empate entre dos double
// que va al par, 1): la cifra no nula del final, tras todo el relleno,
// decide que sube.
const std::string kPuntoMedio =
    "1.00000005960464488641292746251565404236316680908203125";

INSTANTIATE_TEST_SUITE_P(
    Formas, NumeroEnorme,
    ::testing::Values(
        CasoEnorme{"CifraFinalTrasCeros", kPuntoMedio, '0', "1", "1.00000012"},
        CasoEnorme{"CerosFinales", kPuntoMedio, '0', "", "1"},
        CasoEnorme{"CerosALaIzquierda", "", '0', "2.5", "2.5"},
        CasoEnorme{"CerosTrasElPunto", "-0.", '0', "25e", "-0.25", true},
        CasoEnorme{"CifrasSinPunto", "3", '3', "e-", "3.3333333", true},
        CasoEnorme{"DebajoDeDouble", "0.", '0', "1e-400", "1e-400"},
        CasoEnorme{"CifrasFueraDeDouble", "", '3', "", "1e400"},
        CasoEnorme{"ExponenteLargo", "1e", '0', "5", "1e5"},
        CasoEnorme{"ExponenteFueraDeDouble", "1e", '9', "", "1e400"},
        CasoEnorme{"ExponenteNegativoLargo", "1e-", '9', "", "1e-400"},
        CasoEnorme{"BlancosDelante", "", ' ', "2.5", "2.5"},
        CasoEnorme{"LineasVaciasDelante", "", '\n', "-3", "-3"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// 2^-1075 = 5^1075 × 10^-1075, la mitad del menor subnormal, con sus 752
// cifras: 2.4703282292062327208828…e-324. Exacta, va al par, cero, y la
// lectura falla; con una cifra no nula tras el relleno, que el programa ya
// no guarda, es el menor subnormal y la lectura vale (0 en float).
const std::string kMitadDelMenorSubnormal =
    "2." + Natural(1).PorCincoALa(1075).Texto().substr(1);

INSTANTIATE_TEST_SUITE_P(
    BordeDeCero, NumeroEnorme,
    ::testing::Values(
        CasoEnorme{"MitadDelMenorSubnormal", kMitadDelMenorSubnormal, '0', "e-324",
                   "1e-400"},
        CasoEnorme{"MitadDelMenorSubnormalYCifraFinal", kMitadDelMenorSubnormal,
                   '0', "1e-324", "4.9e-324"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

}  // namespace
