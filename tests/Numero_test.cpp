#include "Numero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Captura.h"
#include "Natural.h"
#include "Precision.h"
#include "RegionalDeC.h"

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

struct CasoLectura {
  std::string entrada;
  bool leido;
  float valor;  // el que queda en el campo: kAntes si la lectura falla
  std::string resto;
};

std::ostream& operator<<(std::ostream& os, const CasoLectura& c) {
  return os << '"' << c.entrada.substr(0, 60) << '"';
}

// Un texto por los tres caminos del lector: entero en el búfer, en bloques
// de 512 caracteres y gota a gota.
class TresFlujos {
 public:
  explicit TresFlujos(const std::string& texto)
      : entero_(texto), bloques_(texto, 512), gotas_(texto, 1) {}
  std::array<ConsolaDePrueba*, 3> Todos() { return {&entero_, &bloques_, &gotas_}; }

 private:
  ConsolaDePrueba entero_;
  ConsolaDePrueba bloques_;
  ConsolaDePrueba gotas_;
};

// Cada caso se lee por los tres caminos de TresFlujos.
class Lectura : public ::testing::TestWithParam<CasoLectura> {};

void ComprobarLectura(const CasoLectura& caso, ConsolaDePrueba& consola) {
  float valor = kAntes;
  EXPECT_EQ(LeerNumero(consola.Flujos(), valor), caso.leido);
  EXPECT_TRUE(MismoFloat(caso.valor, valor));
  EXPECT_EQ(consola.Flujos().Fallida(), !caso.leido);
  EXPECT_EQ(consola.Resto(), caso.resto);
}

TEST_P(Lectura, GuardaElValorYDejaSinLeerLoQueNoEsDelNumero) {
  TresFlujos flujos(GetParam().entrada);
  const char* nombres[] = {"entero", "en bloques", "gota a gota"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(nombres[i]);
    ComprobarLectura(GetParam(), *flujos.Todos()[i]);
  }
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
        // Los vecinos de las cifras en ASCII, '/' y ':', y el carácter nulo
        // no son cifras: terminan el número y no empiezan ninguno.
        CasoLectura{"1:5", true, 1.0f, ":5"},
        CasoLectura{"1/5", true, 1.0f, "/5"},
        CasoLectura{":5", false, kAntes, ":5"},
        CasoLectura{std::string("1\0" "5", 3), true, 1.0f,
                    std::string("\0" "5", 2)},
        CasoLectura{std::string("\0" "5", 2), false, kAntes,
                    std::string("\0" "5", 2)},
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
        // El límite es el double redondeado: el mayor finito aún vale, el
        // menor subnormal también, y lo que redondea a infinito o a cero no.
        CasoLectura{"1.7976931348623158e308", true, kInf, ""},
        CasoLectura{"-1.7976931348623158e308", true, -kInf, ""},
        CasoLectura{"1.7976931348623159e308", false, kAntes, ""},
        CasoLectura{"1e-310", true, 0.0f, ""},
        CasoLectura{"4e-324", true, 0.0f, ""},
        CasoLectura{"-2.4703282292062328e-324", true, -0.0f, ""},
        CasoLectura{"2.4703282292062327e-324", false, kAntes, ""},
        // Un double que cae justo por encima de un punto medio entre dos
        // float: un redondeo doble (a 64 bits y luego a double) lo deja en el
        // punto medio y el float baja al par, 9.74895e+23.
        CasoLectura{"974895472344787e9", true, 0x1.9ce262p+79f, ""},
        CasoLectura{"974895472344787000000000", true, 0x1.9ce262p+79f, ""},
        CasoLectura{"-9748954723.44787e+14", true, -0x1.9ce262p+79f, ""},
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
        // Justo las cifras que se guardan, en más de un bloque: por debajo de
        // double falla, dentro de double (aunque no de float) no.
        CasoLectura{std::string(800, '7') + "e-1200", false, kAntes, ""},
        CasoLectura{std::string(800, '7') + "e-1100", true, 0.0f, ""},
        CasoLectura{std::string(20000, ' ') + "2.5", true, 2.5f, ""},
        // Una parte entera de 955 cifras, que llena las que se guardan, y
        // después un punto: el punto medio entre dos double de antes (que va
        // a 1) y, entre las cifras quitadas de la parte entera o de la
        // fracción, un exceso que lo lleva a 1 + 2^-23. La fracción no borra
        // lo que ya se sabe de las cifras quitadas.
        CasoLectura{"100000005960464488641292746251565404236316680908203125" +
                        std::string(900, '0') + "1.0e-954",
                    true, 0x1.000002p0f, ""},
        CasoLectura{"100000005960464488641292746251565404236316680908203125" +
                        std::string(900, '0') + "1." + std::string(100, '0') +
                        "e-954",
                    true, 0x1.000002p0f, ""},
        CasoLectura{"100000005960464488641292746251565404236316680908203125" +
                        std::string(900, '0') + "1.e-954",
                    true, 0x1.000002p0f, ""},
        CasoLectura{"100000005960464488641292746251565404236316680908203125" +
                        std::string(901, '0') + ".0001e-954",
                    true, 0x1.000002p0f, ""},
        CasoLectura{"100000005960464488641292746251565404236316680908203125" +
                        std::string(901, '0') + "." + std::string(100, '0') +
                        "e-954",
                    true, 1.0f, ""}));

TEST(LecturaSeguida, CadaLecturaTomaSuNumero) {
  ConsolaDePrueba consola("1.2.3\n\n   -4e1 5");
  Consola::Flujos& in = consola.Flujos();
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
  ConsolaDePrueba consola("3x 4 5");
  Consola::Flujos& in = consola.Flujos();
  float a = kAntes, b = kAntes, c = kAntes;
  EXPECT_TRUE(LeerNumero(in, a));
  EXPECT_FALSE(LeerNumero(in, b));
  EXPECT_FALSE(LeerNumero(in, c));
  EXPECT_TRUE(MismoFloat(3.0f, a));
  EXPECT_TRUE(MismoFloat(kAntes, b));
  EXPECT_TRUE(MismoFloat(kAntes, c));
  EXPECT_EQ(consola.Resto(), "x 4 5");
}

TEST(LecturaSeguida, ElFinTrasUnNumeroLoGuardaYCierraLasDemas) {
  ConsolaDePrueba consola("7");
  Consola::Flujos& in = consola.Flujos();
  float a = kAntes, b = kAntes;
  EXPECT_TRUE(LeerNumero(in, a));
  EXPECT_TRUE(in.AlFinal());
  EXPECT_FALSE(LeerNumero(in, b));
  EXPECT_TRUE(MismoFloat(7.0f, a));
  EXPECT_TRUE(MismoFloat(kAntes, b));
}

TEST(LecturaSeguida, SoloBlancosHastaElFinEsUnFallo) {
  ConsolaDePrueba consola(" \n\t\n");
  Consola::Flujos& in = consola.Flujos();
  float a = kAntes;
  EXPECT_FALSE(LeerNumero(in, a));
  EXPECT_TRUE(in.AlFinal());
  EXPECT_TRUE(MismoFloat(kAntes, a));
}

// Como un terminal: cada lectura trae un tramo, uno vacío es el fin (Ctrl-D)
// y, tras el fin, una lectura más esperaría otro tramo.
struct TerminalDeTramos {
  explicit TerminalDeTramos(const std::vector<std::string>& tramos) {
    std::string entrada;
    std::vector<int> respuestas;
    for (const std::string& tramo : tramos) {
      entrada += tramo;
      respuestas.push_back(static_cast<int>(tramo.size()));
    }
    sistema = std::make_unique<SistemaDePrueba>(entrada);
    sistema->ResponderALeer(respuestas);
    flujos = std::make_unique<Consola::Flujos>(*sistema);
  }
  std::unique_ptr<SistemaDePrueba> sistema;
  std::unique_ptr<Consola::Flujos> flujos;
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
    Consola::Flujos& in = *terminal.flujos;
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
    EXPECT_EQ(terminal.sistema->Lecturas(), static_cast<int>(caso.tramos.size()) - 1)
        << caso.tramos[0];
  }
}

TEST(LecturaAtada, LaPreguntaPendienteSaleAntesDeEsperar) {
  ConsolaDePrueba consola("5");
  consola.Flujos().Escribir("Introduzca la parte real: ", 26);
  float v = 0;
  EXPECT_TRUE(LeerNumero(consola.Flujos(), v));
  EXPECT_EQ(consola.Sistema().SalidaAlLeer(), "Introduzca la parte real: ");
}

TEST(LecturaAtada, SinSalidaNoSeEsperaNiSeConsumeNada) {
  ConsolaDePrueba consola("5");
  consola.Sistema().PerderLaSalida(ENOSPC);
  consola.Flujos().Escribir("Introduzca la parte real: ", 26);
  float v = kAntes;
  EXPECT_FALSE(LeerNumero(consola.Flujos(), v));
  EXPECT_TRUE(MismoFloat(kAntes, v));
  EXPECT_EQ(consola.Sistema().Lecturas(), 0);
}

// La configuración regional global de C++ no llega al lector.
TEST(ConfiguracionRegional, NoCambiaLaLectura) {
  const std::locale original = std::locale::global(ConComaDecimal());
  ConsolaDePrueba consola("1234,5 1.234");
  float a = 0;
  const bool leido = LeerNumero(consola.Flujos(), a);
  const std::string resto = consola.Resto();
  ConsolaDePrueba otra("1.234");
  float b = 0;
  const bool otroLeido = LeerNumero(otra.Flujos(), b);
  std::locale::global(original);
  EXPECT_TRUE(leido);
  EXPECT_TRUE(MismoFloat(1234.0f, a));
  EXPECT_EQ(resto, ",5 1.234");
  EXPECT_TRUE(otroLeido);
  EXPECT_TRUE(MismoFloat(1.234f, b));
}

// Ni la configuración regional de C: con la coma decimal, strtod leería
// 1234,5 entero y pararía en el punto de 1.234, y printf escribiría 1234,5.
TEST(ConfiguracionRegional, LaDeCNoCambiaLaLecturaNiLaEscritura) {
  const std::locale original = std::locale::global(ConComaDecimal());
  bool leido = false, otroLeido = false;
  float a = 0, b = 0;
  std::string resto, texto;
  const char* nombre = nullptr;
  {
    const RegionalDeCConComa regional;
    nombre = regional.Nombre();
    if (nombre != nullptr) {
      ConsolaDePrueba consola("1234,5 1.234");
      leido = LeerNumero(consola.Flujos(), a);
      resto = consola.Resto();
      ConsolaDePrueba otra("1.234");
      otroLeido = LeerNumero(otra.Flujos(), b);
      texto = Texto(1234.5f) + " " + Texto(-2.5e-7f);
    }
  }
  std::locale::global(original);
  if (nombre == nullptr) GTEST_SKIP() << CMATRIZ_SIN_COMA_DECIMAL_DE_C;
  EXPECT_TRUE(leido) << nombre;
  EXPECT_TRUE(MismoFloat(1234.0f, a));
  EXPECT_EQ(resto, ",5 1.234");
  EXPECT_TRUE(otroLeido);
  EXPECT_TRUE(MismoFloat(1.234f, b));
  EXPECT_EQ(texto, "1234.5 -2.5e-07");
}

// Textos al azar con la forma de un número, frente al strtod de la
// biblioteca de C: primero a double, después a float. Cada uno por los tres
// caminos.
TEST(LecturaDiferencial, CoincideConStrtod) {
  std::mt19937_64 azar(20261222);
  auto cifras = [&](int maximo) {
    std::string s(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, maximo)(azar)), '0');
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
    TresFlujos flujos(texto + " ");
    for (ConsolaDePrueba* consola : flujos.Todos()) {
      float leido = kAntes;
      ASSERT_TRUE(LeerNumero(consola->Flujos(), leido)) << texto;
      ASSERT_TRUE(MismoFloat(esperado, leido)) << texto;
    }
  }
}

// Si `d`, positivo y finito, es el double más cercano a cifras × 10^exponente,
// con los empates al par: el valor exacto no pasa de los puntos medios con el
// double anterior y con el siguiente, y si cae en uno, `d` es par.
::testing::AssertionResult EsElMasCercano(const std::string& cifras,
                                          int exponente, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const int campo = static_cast<int>(bits >> 52);
  const std::uint64_t fraccion = bits & ((std::uint64_t{1} << 52) - 1);
  if (campo >= 0x7ff) return ::testing::AssertionFailure() << "no es finito";
  const std::uint64_t m = campo == 0 ? fraccion : fraccion | std::uint64_t{1} << 52;
  const int k = (campo == 0 ? 1 : campo) - 1075;  // d = m × 2^k
  const bool par = m % 2 == 0;
  // cifras × 10^exponente frente a c × 2^(k - 2).
  auto comparar = [&](std::uint64_t c) {
    Natural x = Natural::DeCifras(cifras), y(c);
    if (exponente >= 0) x.PorCincoALa(exponente); else y.PorCincoALa(-exponente);
    if (exponente > k - 2) x.PorDosALa(exponente - (k - 2));
    else y.PorDosALa(k - 2 - exponente);
    return Comparar(x, y);
  };
  const int sobreElSiguiente = comparar(4 * m + 2);
  if (sobreElSiguiente > 0 || (sobreElSiguiente == 0 && !par))
    return ::testing::AssertionFailure() << "el siguiente double está más cerca";
  if (m == 0) return ::testing::AssertionSuccess();
  // Al principio de una potencia de dos el anterior está a media distancia.
  const bool principio = fraccion == 0 && campo > 1;
  const int sobreElAnterior = comparar(principio ? 4 * m - 1 : 4 * m - 2);
  if (sobreElAnterior < 0 || (sobreElAnterior == 0 && !par))
    return ::testing::AssertionFailure() << "el double anterior está más cerca";
  return ::testing::AssertionSuccess();
}

// Un texto de hasta 19 cifras significativas con exponentes de -22 a 22: los
// que una conversión que multiplica doubles en la x87, con sus 64 bits de
// mantisa, redondea dos veces. Su valor es ±cifras × 10^q; el texto pone el
// punto en cualquier sitio, o ninguno, y el exponente que lo compensa.
struct TextoCorto {
  std::string texto;
  std::string cifras;
  int q;
  bool negativo;
};

TextoCorto TextoCortoAlAzar(std::mt19937_64& azar) {
  TextoCorto t;
  t.cifras.assign(static_cast<std::size_t>(1 + azar() % 19), '0');
  for (char& c : t.cifras) c = static_cast<char>('0' + azar() % 10);
  if (t.cifras[0] == '0') t.cifras[0] = static_cast<char>('1' + azar() % 9);
  t.q = static_cast<int>(azar() % 45) - 22;
  const int signo = static_cast<int>(azar() % 3);  // ninguno, '-' o '+'
  t.negativo = signo == 1;
  t.texto = signo == 0 ? "" : signo == 1 ? "-" : "+";
  int escrito = t.q;
  if (azar() % 2) {
    const std::size_t punto = static_cast<std::size_t>(azar() % (t.cifras.size() + 1));
    t.texto += t.cifras.substr(0, punto) + "." + t.cifras.substr(punto);
    escrito += static_cast<int>(t.cifras.size() - punto);
  } else {
    t.texto += t.cifras;
  }
  if (escrito != 0 || azar() % 4 == 0) {
    t.texto += azar() % 2 ? 'e' : 'E';
    if (escrito >= 0 && azar() % 2) t.texto += '+';
    t.texto += std::to_string(escrito);
  }
  return t;
}

// El from_chars de la biblioteca de C++ sobre el texto entero, con la misma
// precisión de la x87 que pone el lector; admite el '-' pero no el '+'.
bool Convertir(const std::string& texto, double& d) {
  const char* p = texto.data();
  const char* const fin = p + texto.size();
  if (p != fin && *p == '+') ++p;
  const PrecisionDoble precision;
  const std::from_chars_result r = std::from_chars(p, fin, d);
  return r.ec == std::errc() && r.ptr == fin;
}

// Cada double, frente a su valor exacto; el float del lector, el de ese
// double.
TEST(LecturaDiferencial, CadaDoubleEsElMasCercano) {
  std::mt19937_64 azar(20261226);
  constexpr int kTextos = 1000000;
  int errores = 0;
  for (int n = 0; n < kTextos; ++n) {
    const TextoCorto t = TextoCortoAlAzar(azar);
    const std::string& texto = t.texto;
    double d = 0;
    ::testing::AssertionResult correcto =
        Convertir(texto, d) ? EsElMasCercano(t.cifras, t.q, std::fabs(d))
                            : ::testing::AssertionFailure() << "no se convierte";
    if (correcto && std::signbit(d) != t.negativo)
      correcto = ::testing::AssertionFailure() << "signo cambiado";
    ConsolaDePrueba consola(texto);
    float leido = kAntes;
    if (correcto && !(LeerNumero(consola.Flujos(), leido) &&
                      MismoFloat(static_cast<float>(d), leido)))
      correcto = ::testing::AssertionFailure() << "el lector da otro float";
    if (!correcto && ++errores <= 10)
      ADD_FAILURE() << texto << ": " << std::hexfloat << d << ", "
                    << correcto.message();
  }
  EXPECT_EQ(errores, 0) << "de " << kTextos << " textos";
}

std::uint64_t BitsDe(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// d.ddd…e±p: las cifras con el punto tras la primera, que vale 10^p.
std::string Escrito(const std::string& cifras, int p) {
  return cifras.substr(0, 1) + "." + cifras.substr(1) + "e" + std::to_string(p);
}

// Las cifras de (2k + 1) × 2^-1075 = (2k + 1) × 5^1075 × 10^-1075, el punto
// medio entre los subnormales k × 2^-1074 y (k + 1) × 2^-1074. Con k = 0 es
// la mitad del menor subnormal, 2.4703282292062327208828…e-324.
std::string PuntoMedioSubnormal(std::uint64_t k) {
  return Natural(2 * k + 1).PorCincoALa(1075).Texto();
}

// La potencia de diez de su primera cifra.
int PotenciaDelPuntoMedio(std::uint64_t k) {
  return static_cast<int>(PuntoMedioSubnormal(k).size()) - 1 - 1075;
}

// Las mismas cifras con una no nula en el lugar `lugar`: apenas por encima.
std::string ConCifraEn(std::string cifras, std::size_t lugar) {
  cifras.resize(lugar - 1, '0');
  return cifras + "1";
}

// Las mismas cifras con la última (un 5) en 4 y nueves hasta el lugar
// `lugar`: apenas por debajo.
std::string JustoDebajo(std::string cifras, std::size_t lugar) {
  cifras.back() = '4';
  cifras.resize(lugar, '9');
  return cifras;
}

struct CasoDouble {
  std::string nombre;
  std::string cifras;
  int potencia;  // la de la primera cifra
  bool leido;
  std::uint64_t bits;  // del double leído, sin el signo
};

std::ostream& operator<<(std::ostream& os, const CasoDouble& c) {
  return os << c.nombre;
}

// Los textos de más de 19 cifras en el borde de los subnormales: la cifra que
// decide el redondeo está pasada la 19, la 768 o la 800. Cada uno se lee
// con y sin signo, y por los tres caminos de TresFlujos y en los bloques de
// 64 KiB de la consola, con el bloque partiendo sus cifras.
class LecturaDouble : public ::testing::TestWithParam<CasoDouble> {};

TEST_P(LecturaDouble, RedondeaAlMasCercanoYFallaEnCero) {
  const CasoDouble& caso = GetParam();
  for (const bool negativo : {false, true}) {
    const std::string texto =
        (negativo ? "-" : "") + Escrito(caso.cifras, caso.potencia) + "x";
    const std::size_t delante = (std::size_t{1} << 16) - texto.size() / 2;
    ConsolaDePrueba enBloques(std::string(delante, ' ') + texto, std::size_t{1} << 16);
    TresFlujos flujos(texto);
    const std::array<ConsolaDePrueba*, 3> tres = flujos.Todos();
    std::vector<ConsolaDePrueba*> todos(tres.begin(), tres.end());
    todos.push_back(&enBloques);
    for (ConsolaDePrueba* consola : todos) {
      double valor = 42.0;
      EXPECT_EQ(LeerDouble(consola->Flujos(), valor), caso.leido)
          << (negativo ? "-" : "+") << " " << caso.cifras.size() << " cifras";
      const std::uint64_t esperado =
          caso.leido ? caso.bits | (negativo ? std::uint64_t{1} << 63 : 0)
                     : BitsDe(42.0);
      EXPECT_EQ(BitsDe(valor), esperado) << std::hexfloat << valor;
      EXPECT_EQ(consola->Resto(), "x");
    }
  }
}

const std::string kMitad = PuntoMedioSubnormal(0);
constexpr std::uint64_t kK = (std::uint64_t{1} << 52) - 2;  // el mayor subnormal par

INSTANTIATE_TEST_SUITE_P(
    BordeDeCero, LecturaDouble,
    ::testing::Values(
        // Con menos de 800 cifras: se convierte el texto entero.
        CasoDouble{"Encima23", "24703282292062327208829", -324, true, 1},
        CasoDouble{"Debajo23", "24703282292062327208828", -324, false, 0},
        CasoDouble{"MitadExacta", kMitad, -324, false, 0},
        CasoDouble{"MitadYUnaCifra", kMitad + "1", -324, true, 1},
        // Con más de 800: recortado, la cifra que decide está entre las
        // quitadas.
        CasoDouble{"MitadYCifraEn900", ConCifraEn(kMitad, 900), -324, true, 1},
        CasoDouble{"JustoDebajoHasta900", JustoDebajo(kMitad, 900), -324, false, 0},
        CasoDouble{"Debajo23ConCeros",
                   "24703282292062327208828" + std::string(900, '0'), -324, false, 0},
        CasoDouble{"Debajo23ConNueves",  // …828999… pasa de …82843…
                   "24703282292062327208828" + std::string(900, '9'), -324, true, 1},
        CasoDouble{"Encima23ConCeros",
                   "24703282292062327208829" + std::string(900, '0'), -324, true, 1}));

// Puntos medios exactos entre dos subnormales vecinos, de 753 a 768 cifras:
// tal cual van al par; con una cifra no nula en el lugar 900, que el lector
// ya no guarda, al de arriba; apenas por debajo, al de abajo.
INSTANTIATE_TEST_SUITE_P(
    PuntosMedios, LecturaDouble,
    ::testing::Values(
        CasoDouble{"DosYTres", PuntoMedioSubnormal(2), PotenciaDelPuntoMedio(2), true, 2},
        CasoDouble{"DosYTresCifraEn900", ConCifraEn(PuntoMedioSubnormal(2), 900),
                   PotenciaDelPuntoMedio(2), true, 3},
        CasoDouble{"TresYCuatro", PuntoMedioSubnormal(3), PotenciaDelPuntoMedio(3), true, 4},
        CasoDouble{"TresYCuatroDebajo", JustoDebajo(PuntoMedioSubnormal(3), 900),
                   PotenciaDelPuntoMedio(3), true, 3},
        CasoDouble{"LosMayores", PuntoMedioSubnormal(kK), PotenciaDelPuntoMedio(kK),
                   true, kK},
        CasoDouble{"LosMayoresCifraEn900", ConCifraEn(PuntoMedioSubnormal(kK), 900),
                   PotenciaDelPuntoMedio(kK), true, kK + 1},
        CasoDouble{"LosMayoresDebajo", JustoDebajo(PuntoMedioSubnormal(kK + 1), 900),
                   PotenciaDelPuntoMedio(kK + 1), true, kK + 1}));

// Números de más de 60 cifras significativas que llegan a trozos: justo en el
// punto medio entre dos double vecinos de un punto medio entre dos float, o
// apenas por encima o por debajo. La cifra que decide está pasada la 60, y a
// veces pasada la 800, entre las que ya no se guardan.
TEST(LecturaDiferencial, LaCifraQueDecideEstaLejos) {
  std::mt19937 azar(1226);
  for (int n = 0; n < 2000; ++n) {
    // Dos float vecinos, f y siguiente, de 2^-67 a 2^-16: su punto medio
    // (2F + 1) × 2^(e - 1) es un double y sus vecinos están a 2^(e - 29).
    const std::uint32_t F = (std::uint32_t{1} << 23) | (azar() & 0x7fffff);
    const int e = -40 - static_cast<int>(azar() % 51);
    const float f = std::ldexp(static_cast<float>(F), e);
    const float siguiente = std::ldexp(static_cast<float>(F + 1), e);
    // El punto medio entre dos double va al par, que es el punto medio entre
    // los float, que a su vez va al par.
    const float par = F % 2 == 0 ? f : siguiente;
    for (int lado : {1, -1}) {
      // ((2F + 1) × 2^29 ± 1) × 2^(e - 30): las cifras y la potencia de diez.
      const int k = 30 - e;
      const std::uint64_t mitad = (2 * std::uint64_t{F} + 1) << 29;
      const std::string medio =
          Natural(lado > 0 ? mitad + 1 : mitad - 1).PorCincoALa(k).Texto();
      ASSERT_GT(medio.size(), 60u);
      std::string debajo = medio;
      --debajo.back();  // acaba en 5
      debajo += std::string(1 + azar() % 900, '9');
      const std::string encima = medio + std::string(azar() % 900, '0') + "1";
      const struct {
        const std::string& cifras;
        float esperado;
      } casos[] = {{medio, par},
                   {encima, lado > 0 ? siguiente : par},
                   {debajo, lado > 0 ? par : f}};
      for (const auto& caso : casos) {
        const bool negativo = azar() % 2;
        const int potencia = k + static_cast<int>(caso.cifras.size() - medio.size());
        const std::string signo = negativo ? "-" : "";
        // Como fracción o como entero con exponente; y además como entero
        // seguido de una fracción nula, que no cambia lo que las cifras
        // quitadas de la parte entera dicen.
        const std::string exponente = "e-" + std::to_string(potencia);
        const std::string textos[] = {
            signo + (azar() % 2 ? "0." + std::string(static_cast<std::size_t>(potencia) - caso.cifras.size(), '0') +
                                      caso.cifras
                                : caso.cifras + exponente),
            signo + caso.cifras + "." + std::string(1 + azar() % 3, '0') + exponente};
        for (const std::string& texto : textos) {
          TresFlujos flujos(texto);
          for (ConsolaDePrueba* consola : flujos.Todos()) {
            float leido = kAntes;
            ASSERT_TRUE(LeerNumero(consola->Flujos(), leido)) << texto;
            ASSERT_TRUE(MismoFloat(negativo ? -caso.esperado : caso.esperado, leido))
                << texto;
          }
        }
      }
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
        CasoEscritura{kNaN, "-nan"}, CasoEscritura{-kNaN, "-nan"}));

// Todo NaN, de cualquier signo y carga, silencioso o señalizador, se
// escribe como el NaN por defecto de x86: así no importa qué NaN dé cada
// máquina en una operación no válida.
TEST(EscrituraDeNan, TodosComoElDeX86) {
  for (const std::uint32_t bits :
       {0x7fc00000u, 0xffc00000u, 0x7f800001u, 0xff800001u, 0x7fc01234u,
        0xff812345u, 0x7fffffffu, 0xffffffffu}) {
    float valor;
    std::memcpy(&valor, &bits, sizeof valor);
    EXPECT_EQ(Texto(valor), "-nan") << std::hex << bits;
  }
}

// Patrones de bits al azar frente al %.6g de la biblioteca de C.
TEST(EscrituraDiferencial, CoincideConSnprintf) {
  std::mt19937 azar(1222);
  for (int n = 0; n < 1000000; ++n) {
    const std::uint32_t bits = static_cast<std::uint32_t>(azar());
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

// Floats frente al %.6g de la biblioteca de C, contando los distintos y
// guardando los primeros. Un NaN no se compara con la biblioteca: el
// programa los escribe todos como x86, -nan.
struct ComparacionConSnprintf {
  std::uint64_t comparados = 0;
  std::uint64_t distintos = 0;
  std::vector<std::string> primeros;  // los primeros distintos, en orden
  std::ptrdiff_t largoMaximo = 0;

  void Comparar(std::uint32_t bits) {
    float valor;
    std::memcpy(&valor, &bits, sizeof valor);
    char texto[kLargoNumero];
    char* fin = FormatoNumero(texto, valor);
    const std::ptrdiff_t largo = fin - texto;
    if (largo > largoMaximo) largoMaximo = largo;
    const std::string obtenido(texto, fin);
    char esperado[32];
    if (std::isnan(valor)) {
      std::strcpy(esperado, "-nan");
    } else {
      std::snprintf(esperado, sizeof esperado, "%.6g", static_cast<double>(valor));
    }
    ++comparados;
    if (obtenido != esperado && ++distintos <= 10) {
      char linea[96];
      std::snprintf(linea, sizeof linea, "0x%08lx: \"%s\" en vez de \"%s\"",
                    static_cast<unsigned long>(bits), obtenido.c_str(), esperado);
      primeros.push_back(linea);
    }
  }

  // Las comprobaciones, en el hilo principal: en Windows GoogleTest se
  // compila sin hilos.
  void Comprobar() const {
    for (const std::string& linea : primeros) ADD_FAILURE() << linea;
    EXPECT_EQ(distintos, 0u) << "de " << comparados;
  }
};

// El float de bits `bits` y los `cuantos` que le siguen y le preceden, en
// valor absoluto, con los dos signos.
void AlrededorDe(std::uint32_t bits, std::uint32_t cuantos, std::vector<std::uint32_t>& muestra) {
  bits &= 0x7fffffffu;
  const std::uint32_t desde = bits > cuantos ? bits - cuantos : 0;
  const std::uint32_t hasta = std::min<std::uint32_t>(bits + cuantos, 0x7f800000u);
  for (std::uint32_t b = desde; b <= hasta; ++b) {
    muestra.push_back(b);
    muestra.push_back(b | 0x80000000u);
  }
}

std::uint32_t BitsDe(const char* texto) {
  return Bits(std::strtof(texto, nullptr));
}

// Una muestra de los 2^32 que cubre cada camino del formato: cada exponente
// binario, con los dos signos, los extremos de la mantisa y mantisas al azar
// (así también los enteros del camino corto y todo NaN); y a cada lado de
// cada cambio de %g, los float que rodean 10^k y 9.999995·10^k, donde el
// redondeo a seis cifras sube de decena: ahí se pasa de la forma fija a la de
// exponente (1e-04 y 1e+06) y cambia el número de cifras tras el punto. 10^6
// es también el borde del camino de los enteros.
std::vector<std::uint32_t> MuestraDeFloats() {
  std::vector<std::uint32_t> muestra;
  std::mt19937 azar(2323);
  for (std::uint32_t signo : {0u, 0x80000000u}) {
    for (std::uint32_t exponente = 0; exponente < 256; ++exponente) {
      const std::uint32_t base = signo | exponente << 23;
      for (std::uint32_t mantisa : {0u, 1u, 0x400000u, 0x7ffffeu, 0x7fffffu})
        muestra.push_back(base | mantisa);
      for (int k = 0; k < 1000; ++k)
        muestra.push_back(base | (static_cast<std::uint32_t>(azar()) & 0x7fffffu));
    }
  }
  for (int k = -46; k <= 38; ++k) {
    const std::string exponente = "e" + std::to_string(k);
    AlrededorDe(BitsDe(("1" + exponente).c_str()), 200, muestra);
    AlrededorDe(BitsDe(("9.999995" + exponente).c_str()), 200, muestra);
  }
  return muestra;
}

// La muestra, en cada compilación de las pruebas; los 2^32, en la prueba
// siguiente.
TEST(EscrituraDiferencial, CoincideConSnprintfEnUnaMuestraDeCadaCamino) {
  ComparacionConSnprintf comparacion;
  for (std::uint32_t bits : MuestraDeFloats()) comparacion.Comparar(bits);
  comparacion.Comprobar();
  // El texto de CComplejo::Visualizar cuenta con partes de 12 caracteres a
  // lo sumo, como "-1.17549e-38".
  EXPECT_EQ(comparacion.largoMaximo, 12);
}

// Los 2^32 patrones de bits, repartidos entre los núcleos, cada hilo con su
// tramo. Tarda muchos minutos de un núcleo: solo se ejecuta con
// CMATRIZ_TODOS_LOS_FLOAT=1 (cmake --workflow --preset todos-los-float), o
// con CMATRIZ_TODOS_LOS_FLOAT=K/N para el tramo K (desde 0) de N, y así
// repartirlo entre procesos. En Windows un solo hilo: el snprintf de
// MinGW-w64 se serializa, y bajo Wine varios hilos tardan mucho más que uno;
// allí el reparto es entre procesos.
TEST(EscrituraDiferencial, CoincideConSnprintfEnTodosLosFloat) {
  const char* pedido = std::getenv("CMATRIZ_TODOS_LOS_FLOAT");
  unsigned parte = 0, partes = 1;
  if (pedido == nullptr ||
      (std::string(pedido) != "1" &&
       (std::sscanf(pedido, "%u/%u", &parte, &partes) != 2 || partes == 0 ||
        parte >= partes)))
    GTEST_SKIP() << "los 2^32 float solo con CMATRIZ_TODOS_LOS_FLOAT=1 (o K/N): "
                    "cmake --workflow --preset todos-los-float";
#if defined(_WIN32)
  const unsigned hilos = 1;
#else
  const unsigned hilos = std::max(1u, std::thread::hardware_concurrency());
#endif
  constexpr std::uint64_t kTodos = std::uint64_t{1} << 32;
  const std::uint64_t desde = kTodos * parte / partes,
                      hasta = kTodos * (parte + 1) / partes;
  std::vector<ComparacionConSnprintf> tramos(hilos);
  std::vector<std::thread> trabajo;
  for (unsigned i = 0; i < hilos; ++i) {
    trabajo.emplace_back([&tramos, i, hilos, desde, hasta] {
      const std::uint64_t primero = desde + (hasta - desde) * i / hilos,
                          ultimo = desde + (hasta - desde) * (i + 1) / hilos;
      for (std::uint64_t b = primero; b < ultimo; ++b)
        tramos[i].Comparar(static_cast<std::uint32_t>(b));
    });
  }
  for (std::thread& t : trabajo) t.join();

  ComparacionConSnprintf todos;
  for (const ComparacionConSnprintf& tramo : tramos) {
    todos.comparados += tramo.comparados;
    todos.distintos += tramo.distintos;
    todos.largoMaximo = std::max(todos.largoMaximo, tramo.largoMaximo);
    for (const std::string& linea : tramo.primeros)
      if (todos.primeros.size() < 10) todos.primeros.push_back(linea);
  }
  todos.Comprobar();
  EXPECT_EQ(todos.comparados, hasta - desde);
  if (partes == 1) {
    EXPECT_EQ(todos.largoMaximo, 12);
  } else {
    EXPECT_LE(todos.largoMaximo, 12);
  }
}

}  // namespace
