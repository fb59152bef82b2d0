#include "Numero.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Captura.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Lo que guarda el campo antes de leer: un fallo debe dejarlo así.
constexpr float kAntes = 42.0f;

std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Igualdad de bits, para distinguir 0 de -0.
::testing::AssertionResult MismoFloat(float esperado, float obtenido) {
  if (Bits(esperado) == Bits(obtenido)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "se esperaba " << std::hexfloat << esperado << ", se obtuvo "
         << obtenido;
}

std::string Texto(float valor) {
  char texto[kLargoNumero];
  return std::string(texto, FormatoNumero(texto, valor));
}

std::string RestoDe(std::istream& in) {
  in.clear();
  std::string resto;
  for (int c; (c = in.rdbuf()->sbumpc()) != EOF;) resto += char(c);
  return resto;
}

struct CasoLectura {
  std::string entrada;
  bool leido;
  float valor;  // el que queda en el campo: kAntes si la lectura falla
  std::string resto;
};

std::ostream& operator<<(std::ostream& os, const CasoLectura& c) {
  return os << '"' << c.entrada.substr(0, 60) << '"';
}

// Entrega su texto de carácter en carácter, como un terminal lento o un tubo
// que llega a trozos: ningún número está nunca entero en su área de lectura.
class Goteo : public std::streambuf {
 public:
  explicit Goteo(std::string texto) : texto_(std::move(texto)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (siguiente_ >= texto_.size()) return traits_type::eof();
    actual_ = texto_[siguiente_++];
    setg(&actual_, &actual_, &actual_ + 1);
    return traits_type::to_int_type(actual_);
  }

 private:
  std::string texto_;
  std::size_t siguiente_ = 0;
  char actual_ = 0;
};

// Cada caso se lee de un istringstream, que tiene todo el texto a la vista,
// y gota a gota.
class Lectura : public ::testing::TestWithParam<CasoLectura> {};

void ComprobarLectura(const CasoLectura& caso, std::istream& in) {
  float valor = kAntes;
  EXPECT_EQ(LeerNumero(in, valor), caso.leido);
  EXPECT_TRUE(MismoFloat(caso.valor, valor));
  EXPECT_EQ(in.fail(), !caso.leido);
  EXPECT_EQ(RestoDe(in), caso.resto);
}

TEST_P(Lectura, GuardaElValorYDejaSinLeerLoQueNoEsDelNumero) {
  std::istringstream entero(GetParam().entrada);
  ComprobarLectura(GetParam(), entero);
  Goteo goteo(GetParam().entrada);
  std::istream gota(&goteo);
  ComprobarLectura(GetParam(), gota);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, Lectura,
    ::testing::Values(
        CasoLectura{"2.5", true, 2.5f, ""},
        CasoLectura{"-1e2\n", true, -100.0f, "\n"},
        CasoLectura{".5", true, 0.5f, ""},
        CasoLectura{"5.", true, 5.0f, ""},
        CasoLectura{"+7", true, 7.0f, ""},
        CasoLectura{"1E+5", true, 100000.0f, ""},
        CasoLectura{"-2.5e-3", true, static_cast<float>(-2.5e-3), ""},
        CasoLectura{"1.e2", true, 100.0f, ""},
        CasoLectura{"-0", true, -0.0f, ""},
        CasoLectura{"0.33333333", true, static_cast<float>(0.33333333), ""},
        // Se salta exactamente este juego de blancos.
        CasoLectura{" \t\n\v\f\r 42x", true, 42.0f, "x"},
        // Lo primero que no se puede tomar queda para la lectura siguiente.
        CasoLectura{"1 2", true, 1.0f, " 2"},
        CasoLectura{"1.2.3", true, 1.2f, ".3"},
        CasoLectura{"3x", true, 3.0f, "x"},
        CasoLectura{"1,5", true, 1.0f, ",5"},
        CasoLectura{"0x1A", true, 0.0f, "x1A"},
        CasoLectura{"1e5e6", true, 100000.0f, "e6"},
        CasoLectura{"1.5e3.", true, 1500.0f, "."},
        CasoLectura{"--1", false, kAntes, "-1"},
        CasoLectura{"e5", false, kAntes, "e5"},
        CasoLectura{"x", false, kAntes, "x"},
        CasoLectura{"\xa0" "5", false, kAntes, "\xa0" "5"},
        CasoLectura{"inf", false, kAntes, "inf"},
        CasoLectura{"nan", false, kAntes, "nan"},
        CasoLectura{",5", false, kAntes, ",5"},
        // Texto recogido que no es un número entero: falla, aunque se tome.
        CasoLectura{"1e", false, kAntes, ""},
        CasoLectura{"1e+ 2", false, kAntes, " 2"},
        CasoLectura{"1e5.5", false, kAntes, ""},
        CasoLectura{"1e.", false, kAntes, ""},
        CasoLectura{"+", false, kAntes, ""},
        CasoLectura{"-.", false, kAntes, ""},
        CasoLectura{".e1", false, kAntes, ""},
        CasoLectura{"+e5", false, kAntes, ""},
        // Fuera de float pero dentro de double: infinito o cero con signo.
        CasoLectura{"1e39", true, kInf, ""},
        CasoLectura{"-1e39", true, -kInf, ""},
        CasoLectura{"1e-50", true, 0.0f, ""},
        CasoLectura{"-1e-50", true, -0.0f, ""},
        CasoLectura{"1e-45", true, 1e-45f, ""},
        // Fuera de double, por arriba y por abajo: falla.
        CasoLectura{"1e400", false, kAntes, ""},
        CasoLectura{"-1e400", false, kAntes, ""},
        CasoLectura{"1e-400", false, kAntes, ""},
        CasoLectura{"0e999", true, 0.0f, ""},
        // Primero a double y después a float: este punto medio entre dos
        // double va al par, que es un punto medio entre dos float y también
        // va al par, 1. Redondeado de una vez daría 1 + 2^-23.
        CasoLectura{"1.00000005960464488641292746251565404236316680908203125",
                    true, 1.0f, ""},
        CasoLectura{"1.000000059604644886412927462515654042363166809082031251",
                    true, 0x1.000002p0f, ""}));

// Números de cualquier longitud: todas las cifras cuentan y los exponentes
// enormes no desbordan nada.
INSTANTIATE_TEST_SUITE_P(
    Largos, Lectura,
    ::testing::Values(
        CasoLectura{"1.00000005960464488641292746251565404236316680908203125" +
                        std::string(5000, '0') + "1",
                    true, 0x1.000002p0f, ""},
        CasoLectura{"1.00000005960464488641292746251565404236316680908203125" +
                        std::string(5000, '0'),
                    true, 1.0f, ""},
        CasoLectura{"0." + std::string(5000, '0') + "1e5010", true, 1e9f, ""},
        CasoLectura{"1" + std::string(5000, '0') + "e-5000", true, 1.0f, ""},
        CasoLectura{std::string(5000, '7') + "e-4999", true,
                    static_cast<float>(7.7777777777777777), ""},
        CasoLectura{"1e" + std::string(5000, '0') + "5", true, 1e5f, ""},
        CasoLectura{"1e" + std::string(100, '9'), false, kAntes, ""},
        CasoLectura{"1e-" + std::string(100, '9'), false, kAntes, ""},
        CasoLectura{"0e" + std::string(100, '9'), true, 0.0f, ""},
        CasoLectura{"-" + std::string(5000, '0') + "." + std::string(50, '0'),
                    true, -0.0f, ""},
        CasoLectura{std::string(5000, '9') + "e-4600", false, kAntes, ""},
        CasoLectura{std::string(20000, ' ') + "2.5", true, 2.5f, ""}));

TEST(LecturaSeguida, CadaLecturaTomaSuNumero) {
  std::istringstream in("1.2.3\n\n   -4e1 5");
  float a = 0, b = 0, c = 0, d = 0;
  EXPECT_TRUE(LeerNumero(in, a));
  EXPECT_TRUE(LeerNumero(in, b));
  EXPECT_TRUE(LeerNumero(in, c));
  EXPECT_TRUE(LeerNumero(in, d));
  EXPECT_TRUE(MismoFloat(1.2f, a));
  EXPECT_TRUE(MismoFloat(0.3f, b));
  EXPECT_TRUE(MismoFloat(-40.0f, c));
  EXPECT_TRUE(MismoFloat(5.0f, d));
}

TEST(LecturaSeguida, TrasUnFalloNingunaLecturaConsumeNada) {
  std::istringstream in("3x 4 5");
  float a = kAntes, b = kAntes, c = kAntes;
  EXPECT_TRUE(LeerNumero(in, a));
  EXPECT_FALSE(LeerNumero(in, b));
  EXPECT_FALSE(LeerNumero(in, c));
  EXPECT_TRUE(MismoFloat(3.0f, a));
  EXPECT_TRUE(MismoFloat(kAntes, b));
  EXPECT_TRUE(MismoFloat(kAntes, c));
  EXPECT_EQ(RestoDe(in), "x 4 5");
}

TEST(LecturaSeguida, ElFinTrasUnNumeroLoGuardaYCierraLasDemas) {
  std::istringstream in("7");
  float a = kAntes, b = kAntes;
  EXPECT_TRUE(LeerNumero(in, a));
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(LeerNumero(in, b));
  EXPECT_TRUE(MismoFloat(7.0f, a));
  EXPECT_TRUE(MismoFloat(kAntes, b));
}

TEST(LecturaSeguida, SoloBlancosHastaElFinEsUnFallo) {
  std::istringstream in(" \n\t\n");
  float a = kAntes;
  EXPECT_FALSE(LeerNumero(in, a));
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(MismoFloat(kAntes, a));
}

// Como un terminal: cada lectura trae un tramo, uno vacío es el fin (Ctrl-D)
// y, tras el fin, una lectura más esperaría otro tramo.
class TerminalDeTramos : public std::streambuf {
 public:
  explicit TerminalDeTramos(std::vector<std::string> tramos)
      : tramos_(std::move(tramos)) {}
  std::size_t Pedidos() const { return siguiente_; }

 protected:
  int_type underflow() override {
    if (siguiente_ >= tramos_.size()) return traits_type::eof();
    std::string& tramo = tramos_[siguiente_++];
    if (tramo.empty()) return traits_type::eof();
    setg(&tramo[0], &tramo[0], &tramo[0] + tramo.size());
    return traits_type::to_int_type(tramo[0]);
  }

 private:
  std::vector<std::string> tramos_;
  std::size_t siguiente_ = 0;
};

TEST(LecturaSeguida, TrasElFinNoSeVuelveAPedirEntrada) {
  struct Caso {
    std::vector<std::string> tramos;
    std::vector<float> leidos;
  };
  for (const Caso& caso : {Caso{{"5", "", "9"}, {5}},
                           Caso{{"1 2 3", "", "4"}, {1, 2, 3}},
                           Caso{{"", "6"}, {}}}) {
    TerminalDeTramos terminal(caso.tramos);
    std::istream in(&terminal);
    for (float esperado : caso.leidos) {
      float v = kAntes;
      EXPECT_TRUE(LeerNumero(in, v));
      EXPECT_TRUE(MismoFloat(esperado, v));
    }
    float v = kAntes;
    EXPECT_FALSE(LeerNumero(in, v));
    EXPECT_FALSE(LeerNumero(in, v));
    EXPECT_TRUE(MismoFloat(kAntes, v));
    // Solo hasta el fin: el tramo de después no se pide.
    EXPECT_EQ(terminal.Pedidos(), caso.tramos.size() - 1) << caso.tramos[0];
  }
}

// Una salida que solo entrega su texto al vaciarse, y una entrada que anota
// qué había entregado la salida cuando se le pidió el primer carácter.
class SalidaConBufer : public std::stringbuf {
 public:
  std::string entregado;

 protected:
  int sync() override {
    entregado += str();
    str("");
    return 0;
  }
};

class EntradaQueMira : public std::stringbuf {
 public:
  EntradaQueMira(const SalidaConBufer& salida, const std::string& texto)
      : std::stringbuf(texto, std::ios_base::in), salida_(salida) {}
  std::string vistoAlLeer = "(sin leer)";

 protected:
  int underflow() override {
    if (vistoAlLeer == "(sin leer)") vistoAlLeer = salida_.entregado;
    return std::stringbuf::underflow();
  }

 private:
  const SalidaConBufer& salida_;
};

TEST(LecturaAtada, LaPreguntaPendienteSaleAntesDeEsperar) {
  SalidaConBufer salida;
  std::ostream os(&salida);
  EntradaQueMira entrada(salida, "5");
  std::istream in(&entrada);
  in.tie(&os);
  os << "Introduzca la parte real: ";
  float v = 0;
  EXPECT_TRUE(LeerNumero(in, v));
  EXPECT_EQ(entrada.vistoAlLeer, "Introduzca la parte real: ");
}

TEST(LecturaAtada, SinSalidaNoSeEsperaNiSeConsumeNada) {
  SalidaConBufer salida;
  std::ostream os(&salida);
  EntradaQueMira entrada(salida, "5");
  std::istream in(&entrada);
  in.tie(&os);
  os.setstate(std::ios_base::badbit);
  float v = kAntes;
  EXPECT_FALSE(LeerNumero(in, v));
  EXPECT_TRUE(MismoFloat(kAntes, v));
  EXPECT_EQ(entrada.vistoAlLeer, "(sin leer)");
}

TEST(ConfiguracionRegional, NoCambiaLaLectura) {
  const std::locale coma = ConComaDecimal();
  std::istringstream in("1234,5 1.234");
  in.imbue(coma);
  float a = 0, b = 0;
  EXPECT_TRUE(LeerNumero(in, a));
  EXPECT_TRUE(MismoFloat(1234.0f, a));
  EXPECT_EQ(RestoDe(in), ",5 1.234");
  std::istringstream otro("1.234");
  otro.imbue(coma);
  EXPECT_TRUE(LeerNumero(otro, b));
  EXPECT_TRUE(MismoFloat(1.234f, b));
}

// Textos al azar con la forma de un número, frente al strtod de la
// biblioteca de C: primero a double, después a float. Cada uno, de una vez y
// gota a gota.
TEST(LecturaDiferencial, CoincideConStrtod) {
  std::mt19937_64 azar(20261222);
  auto cifras = [&](int maximo) {
    std::string s(std::uniform_int_distribution<int>(0, maximo)(azar), '0');
    for (char& c : s) c = char('0' + azar() % 10);
    return s;
  };
  for (int n = 0; n < 200000; ++n) {
    std::string texto;
    if (azar() % 3 == 0) texto += (azar() % 2 ? '-' : '+');
    std::string entera = cifras(azar() % 8 == 0 ? 40 : 9);
    std::string fraccion = cifras(azar() % 8 == 0 ? 40 : 9);
    if (entera.empty() && fraccion.empty()) entera = "0";
    texto += entera;
    if (!fraccion.empty() || azar() % 2) texto += "." + fraccion;
    if (azar() % 2) {
      texto += (azar() % 2 ? 'e' : 'E');
      if (azar() % 2) texto += (azar() % 2 ? '-' : '+');
      texto += std::to_string(azar() % 60);
    }
    errno = 0;
    const float esperado = static_cast<float>(std::strtod(texto.c_str(), nullptr));
    ASSERT_EQ(errno, 0) << texto;
    std::istringstream in(texto + " ");
    Goteo goteo(texto + " ");
    std::istream gota(&goteo);
    for (std::istream* flujo : {static_cast<std::istream*>(&in), &gota}) {
      float leido = kAntes;
      ASSERT_TRUE(LeerNumero(*flujo, leido)) << texto;
      ASSERT_TRUE(MismoFloat(esperado, leido)) << texto;
    }
  }
}

struct CasoEscritura {
  float valor;
  const char* texto;
};

class Escritura : public ::testing::TestWithParam<CasoEscritura> {};

TEST_P(Escritura, ComoPrintfG6) {
  EXPECT_EQ(Texto(GetParam().valor), GetParam().texto);
}

INSTANTIATE_TEST_SUITE_P(
    Valores, Escritura,
    ::testing::Values(
        CasoEscritura{0.0f, "0"}, CasoEscritura{-0.0f, "-0"},
        CasoEscritura{3.0f, "3"}, CasoEscritura{-1.5f, "-1.5"},
        CasoEscritura{0.25f, "0.25"}, CasoEscritura{0.33333333f, "0.333333"},
        CasoEscritura{123456.7f, "123457"}, CasoEscritura{100000.0f, "100000"},
        CasoEscritura{1234567.0f, "1.23457e+06"},
        // El exponente se decide tras redondear a seis cifras.
        CasoEscritura{999999.7f, "1e+06"}, CasoEscritura{0.0001f, "0.0001"},
        CasoEscritura{0.00001f, "1e-05"},
        CasoEscritura{std::numeric_limits<float>::max(), "3.40282e+38"},
        CasoEscritura{std::numeric_limits<float>::denorm_min(), "1.4013e-45"},
        CasoEscritura{kInf, "inf"}, CasoEscritura{-kInf, "-inf"},
        CasoEscritura{kNaN, "nan"}, CasoEscritura{-kNaN, "-nan"}));

// Patrones de bits al azar frente al %.6g de la biblioteca de C.
TEST(EscrituraDiferencial, CoincideConSnprintf) {
  std::mt19937 azar(1222);
  for (int n = 0; n < 1000000; ++n) {
    const std::uint32_t bits = azar();
    float valor;
    std::memcpy(&valor, &bits, sizeof valor);
    if (std::isnan(valor)) continue;
    char esperado[32];
    std::snprintf(esperado, sizeof esperado, "%.6g", static_cast<double>(valor));
    ASSERT_EQ(Texto(valor), esperado) << std::hexfloat << valor;
  }
}

// Floats de pocas cifras, como los que teclea alguien, en todo el rango:
// frente al %.6g de la biblioteca de C.
TEST(EscrituraDiferencial, CoincideConSnprintfEnNumerosCortos) {
  std::mt19937 azar(2212);
  for (int n = 0; n < 1000000; ++n) {
    const int cifras = 1 + static_cast<int>(azar() % 7);
    std::string texto = std::to_string(azar() % 10) + ".";
    for (int i = 1; i < cifras; ++i) texto += char('0' + azar() % 10);
    texto += "e" + std::to_string(static_cast<int>(azar() % 90) - 46);
    const float valor = (azar() % 2 ? -1 : 1) *
                        static_cast<float>(std::strtod(texto.c_str(), nullptr));
    char esperado[32];
    std::snprintf(esperado, sizeof esperado, "%.6g", static_cast<double>(valor));
    ASSERT_EQ(Texto(valor), esperado) << texto;
  }
}

}  // namespace
