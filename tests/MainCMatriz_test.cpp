// El programa entero, ejecutado como lo ejecuta un usuario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Proceso.h"

namespace {

namespace fs = std::filesystem;

std::string Leer(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

const std::string kPausa = "Presione una tecla para continuar . . . ";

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
  const std::size_t pausa = esperada.find(kPausa);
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
                         [](const auto& info) { return info.param; });

TEST(EntradaCerrada, ElDialogoLlegaAlFinConCeros) {
  Opciones o;
  o.entradaCerrada = true;
  ComprobarSalida(Ejecutar(OrdenDelPrograma(), o),
                  Leer(fs::path(CMATRIZ_TRANSCRIPCIONES) / "vacia.salida"));
}

// Una salida que no se puede escribir no es un éxito: el programa termina
// pronto, sin romperse ni escribir en la salida de errores, y lo dice con su
// estado.
class SalidaPerdida : public ::testing::TestWithParam<Destino> {};

TEST_P(SalidaPerdida, TerminaProntoConEstadoDistintoDeCero) {
  Opciones o;
  o.salida = GetParam();
  o.segundos = 20;
  // Una entrada que no se acaba: si el programa esperase respuestas sin
  // nadie que viera las preguntas, se agotaría el tiempo.
  o.entrada = [](std::string& trozo) {
    trozo = "1\n";
    return true;
  };
  const Ejecucion e = Ejecutar(OrdenDelPrograma(), o);
  EXPECT_FALSE(e.agotado);
  EXPECT_EQ(e.senal, 0);
  EXPECT_NE(e.codigo, 0);
  EXPECT_NE(e.codigo, -1);
  EXPECT_EQ(e.errores, "");
}

INSTANTIATE_TEST_SUITE_P(Destinos, SalidaPerdida,
                         ::testing::Values(Destino::Llena, Destino::Cerrada,
                                           Destino::TuboRoto));

}  // namespace
