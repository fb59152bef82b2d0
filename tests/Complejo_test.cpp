#include "Complejo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "Captura.h"
#include "RegionalDeC.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string Texto(CComplejo c) {
  return Capturar([&] { c.Visualizar(); });
}

struct CasoTexto {
  float real, imag;
  const char* texto;
};

class FormaDeTexto : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(FormaDeTexto, SeEscribeSinEspaciosNiFinDeLinea) {
  EXPECT_EQ(Texto(CComplejo(GetParam().real, GetParam().imag)),
            GetParam().texto);
}

INSTANTIATE_TEST_SUITE_P(
    Reglas, FormaDeTexto,
    ::testing::Values(
        // Parte imaginaria negativa: su propio signo separa las partes.
        CasoTexto{3, -2, "3-2i"}, CasoTexto{0, -2, "0-2i"},
        CasoTexto{-3, -2, "-3-2i"}, CasoTexto{-0.0f, -2, "-0-2i"},
        CasoTexto{2, -1, "2-1i"}, CasoTexto{kInf, -kInf, "inf-infi"},
        // Parte imaginaria nula, de cualquier signo: solo la real.
        CasoTexto{3, 0, "3"}, CasoTexto{0, 0, "0"}, CasoTexto{-1.5f, 0, "-1.5"},
        CasoTexto{3, -0.0f, "3"}, CasoTexto{-0.0f, 0, "-0"},
        CasoTexto{kNaN, 0, "-nan"},
        // Positiva o NaN: la real solo si no es cero.
        CasoTexto{0, 2, "2i"}, CasoTexto{-0.0f, 2, "2i"},
        CasoTexto{3, 2, "3+2i"}, CasoTexto{-3, 2, "-3+2i"},
        CasoTexto{0, 1, "1i"}, CasoTexto{2, 1, "2+1i"},
        CasoTexto{0.5f, 0.25f, "0.5+0.25i"}, CasoTexto{0, kNaN, "-nani"},
        CasoTexto{1, -kNaN, "1+-nani"}, CasoTexto{kNaN, 2, "-nan+2i"},
        CasoTexto{1234567, 0.33333333f, "1.23457e+06+0.333333i"}));

// Las dos partes de un complejo, de su representación: CComplejo no las
// da, y compararlas con sus propias operaciones o su forma de texto no
// probaría nada de ellas.
static_assert(std::is_standard_layout_v<CComplejo> &&
                  sizeof(CComplejo) == 2 * sizeof(float),
              "CComplejo son la parte real y la imaginaria, en ese orden");

void Partes(const CComplejo& c, std::uint32_t& real, std::uint32_t& imag) {
  unsigned char bytes[sizeof(CComplejo)];
  std::memcpy(bytes, static_cast<const void*>(&c), sizeof bytes);
  std::memcpy(&real, bytes, sizeof real);
  std::memcpy(&imag, bytes + sizeof(float), sizeof imag);
}

std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Igualdad de bits de cada parte.
::testing::AssertionResult Igual(CComplejo obtenido, float real, float imag) {
  std::uint32_t r, i;
  Partes(obtenido, r, i);
  if (r == Bits(real) && i == Bits(imag)) return ::testing::AssertionSuccess();
  float fr, fi;
  std::memcpy(&fr, &r, sizeof fr);
  std::memcpy(&fi, &i, sizeof fi);
  ::testing::Message texto;
  texto << std::hexfloat << "(" << fr << ", " << fi << ") en vez de (" << real
        << ", " << imag << ")";
  return ::testing::AssertionFailure() << texto;
}

// La configuración regional global de C++ no llega a la forma de texto.
TEST(ConfiguracionRegional, NoCambiaLaFormaDeTexto) {
  const std::locale original = std::locale::global(ConComaDecimal());
  const std::string texto = Texto(CComplejo(1234.5f, -0.25f));
  std::locale::global(original);
  EXPECT_EQ(texto, "1234.5-0.25i");
}

// Ni la de C: con la coma decimal, printf escribiría 1234,5-0,25i.
TEST(ConfiguracionRegional, LaDeCNoCambiaLaFormaDeTexto) {
  std::string texto;
  const char* nombre = nullptr;
  {
    const RegionalDeCConComa regional;
    nombre = regional.Nombre();
    if (nombre != nullptr) texto = Texto(CComplejo(1234.5f, -0.25f));
  }
  if (nombre == nullptr) GTEST_SKIP() << CMATRIZ_SIN_COMA_DECIMAL_DE_C;
  EXPECT_EQ(texto, "1234.5-0.25i") << nombre;
}

TEST(Aritmetica, SumaRestaYProducto) {
  CComplejo a(1, 2), b(3, -4);
  EXPECT_EQ(Texto(a + b), "4-2i");
  EXPECT_EQ(Texto(a - b), "-2+6i");
  EXPECT_EQ(Texto(a * b), "11+2i");
  EXPECT_EQ(Texto(CComplejo(0, 1) * CComplejo(0, 1)), "-1");
  // Ningún operando cambia.
  EXPECT_EQ(Texto(a), "1+2i");
  EXPECT_EQ(Texto(b), "3-4i");
}

TEST(Aritmetica, LaSumaYLaRestaSonDeFloat) {
  // 1 + 2^-30 no cabe en un float.
  EXPECT_EQ(Texto((CComplejo(1, 0) + CComplejo(0x1p-30f, 0)) - CComplejo(1, 0)),
            "0");
  EXPECT_EQ(Texto(CComplejo(-0.0f, 0) - CComplejo(0, 0)), "-0");
  EXPECT_EQ(Texto(CComplejo(-0.0f, 0) + CComplejo(0, 0)), "0");
  EXPECT_EQ(Texto(CComplejo(3e38f, 0) + CComplejo(3e38f, 0)), "inf");
}

TEST(Aritmetica, CadaComponenteDelProductoSeRedondeaUnaSolaVez) {
  // Con productos redondeados a float, 1e30² - 1e30² sería inf - inf = NaN.
  CComplejo grande(1e30f, 1e30f);
  EXPECT_EQ(Texto(grande * grande), "infi");

  // Real exacta: 3 · 5592409·2^-24 - 2^-60 = 1 + 5·2^-23 + 2^-24 - 2^-60.
  // Con 64 bits de mantisa queda por debajo del punto medio entre dos float
  // y baja a 1 + 5·2^-23; en double se redondearía al punto medio mismo y
  // este, al par, subiría a 1 + 6·2^-23.
  // La imaginaria, 55924057·2^-54, no cabe en float y baja a 13981014·2^-52.
  CComplejo a(3, 0x1p-30f), b(0x555559p-24f, 0x1p-30f);
  EXPECT_TRUE(Igual(a * b, 0x1.00000ap0f, 0xd55556p-52f));

  // Lo mismo en la imaginaria: 3 · 5592409·2^-24 + (-2^-30)·2^-30, el punto
  // medio menos 2^-60, baja; la real, 3·2^-30 + 5592409·2^-54, es la
  // imaginaria de antes.
  CComplejo c(3, -0x1p-30f), d(0x1p-30f, 0x555559p-24f);
  EXPECT_TRUE(Igual(c * d, 0xd55556p-52f, 0x1.00000ap0f));

  // (1e30, 1e30)·(1e30, -1e30): la real, 1e60 + 1e60, desborda al
  // guardarse; la imaginaria, -1e60 + 1e60, es +0 y no NaN.
  EXPECT_EQ(Texto(grande * CComplejo(1e30f, -1e30f)), "inf");
}

TEST(Aritmetica, LasOperacionesNoValidasDanNan) {
  // Sea cual sea el NaN de la máquina (x86 lo da negativo, RISC-V
  // positivo), se escribe -nan.
  EXPECT_EQ(Texto(CComplejo(kInf, 0) + CComplejo(-kInf, 0)), "-nan");
  EXPECT_EQ(Texto(CComplejo(kInf, 0) - CComplejo(kInf, 0)), "-nan");
  EXPECT_EQ(Texto(CComplejo(kInf, 0) * CComplejo(0, 0)), "-nan+-nani");
  EXPECT_EQ(Texto(CComplejo(-kNaN, 0) + CComplejo(kNaN, 0)), "-nan");
  EXPECT_EQ(Texto(CComplejo(kNaN, 0) - CComplejo(-kNaN, 0)), "-nan");
  // (nan, 1)·(1, 0): la real es nan·1 - 1·0 = nan; la imaginaria,
  // nan·0 + 1·1, también.
  EXPECT_EQ(Texto(CComplejo(kNaN, 1) * CComplejo(1, 0)), "-nan+-nani");
  // (inf, 0)·(inf, 0): la real es inf; la imaginaria, inf·0 + 0·inf, NaN.
  EXPECT_EQ(Texto(CComplejo(kInf, 0) * CComplejo(kInf, 0)), "inf+-nani");
}

TEST(Valor, CopiaAsignacionYCambioDeUnaParte) {
  CComplejo c(1, 2);
  CComplejo copia(c);
  CComplejo asignado;
  EXPECT_EQ(Texto(asignado), "0");
  asignado = c;
  c.AsignarReal(5);
  EXPECT_EQ(Texto(c), "5+2i");
  c.AsignarImag(-6);
  EXPECT_EQ(Texto(c), "5-6i");
  EXPECT_EQ(Texto(copia), "1+2i");
  EXPECT_EQ(Texto(asignado), "1+2i");
}

struct CasoEntrada {
  std::string entrada;
  const char* valor;  // partiendo de (7, 8)
  std::string resto;
};

class Entrada : public ::testing::TestWithParam<CasoEntrada> {};

TEST_P(Entrada, PideLasDosPartesYLasLee) {
  CComplejo c(7, 8);
  ConsolaDePrueba consola(GetParam().entrada);
  c.IntroducirValores();
  EXPECT_EQ(consola.Salida(),
            "\nIntroduzca la parte real: \nIntroduzca la parte imaginaria: ");
  EXPECT_EQ(consola.Resto(), GetParam().resto);
  EXPECT_EQ(Texto(c), GetParam().valor);
}

// Cada fin de línea vacía la salida, y cada pregunta sale antes de que se
// espere su respuesta: el texto llega a la salida en estos trozos.
TEST(EntradaPorTrozos, CadaFinDeLineaYCadaLecturaVacianLaSalida) {
  CComplejo c;
  ConsolaDePrueba consola("1 2");
  c.IntroducirValores();
  const std::vector<std::string> esperadas = {
      "\n", "Introduzca la parte real: ", "\n", "Introduzca la parte imaginaria: "};
  EXPECT_EQ(consola.Escrituras(), esperadas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Entrada,
    ::testing::Values(CasoEntrada{"2.5\n-1e2\n", "2.5-100i", "\n"},
                      CasoEntrada{"1 2", "1+2i", ""},
                      CasoEntrada{"\n\n1\n\n\n2", "1+2i", ""},
                      CasoEntrada{"1.2.3", "1.2+0.3i", ""},
                      CasoEntrada{"-0 -2", "-0-2i", ""},
                      CasoEntrada{"3x", "3+8i", "x"},
                      CasoEntrada{"1,5", "1+8i", ",5"},
                      CasoEntrada{"1e39 1e400", "inf+8i", ""},
                      // Un fallo que se lleva su texto también cierra la
                      // lectura: lo que sigue queda sin leer.
                      CasoEntrada{"1e400 2", "7+8i", " 2"},
                      CasoEntrada{"1e5.5 2", "7+8i", " 2"},
                      CasoEntrada{"", "7+8i", ""},
                      CasoEntrada{"5", "5+8i", ""}));

}  // namespace
