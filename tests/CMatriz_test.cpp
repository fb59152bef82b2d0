#include "CMatriz.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <string>

#include "Captura.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

std::string Texto(CMatriz& m) {
  return Capturar([&] { m.Visualizar(); });
}

// Rellena `m` con los números de `valores`, leídos como en el diálogo.
void Rellenar(CMatriz& m, const std::string& valores) {
  Capturar([&] { m.IntroducirValores(); }, valores);
}

// A = [(1, 2), (3, 0); (0, 1), (-1, -1)], B = [(1, 0), (0, 1); (2, 2), (1, -1)]
class Ejemplo : public ::testing::Test {
 protected:
  void SetUp() override {
    Rellenar(A, "1 2 3 0 0 1 -1 -1");
    Rellenar(B, "1 0 0 1 2 2 1 -1");
  }
  CMatriz A{2, 2};
  CMatriz B{2, 2};
  const std::string textoA = "\n\n1+2i\t3\t\n1i\t-1-1i\t";
  const std::string textoB = "\n\n1\t1i\t\n2+2i\t1-1i\t";
};

TEST(FormaDeTexto, CadaElementoSeguidoDeUnTabulador) {
  CMatriz m23(2, 3), m03(0, 3), m20(2, 0);
  EXPECT_EQ(Texto(m23), "\n\n0\t0\t0\t\n0\t0\t0\t");
  EXPECT_EQ(Texto(m03), "\n");
  EXPECT_EQ(Texto(m20), "\n\n\n");
}

TEST(Entrada, PideCadaElementoPorFilasConSusIndices) {
  CMatriz m(2, 2);
  const std::string pregunta =
      "\nIntroduzca la parte real: \nIntroduzca la parte imaginaria: ";
  auto elemento = [&](const char* indices) {
    return std::string("Introduzca el elemento (") + indices + ") \n" +
           pregunta;
  };
  EXPECT_EQ(Capturar([&] { m.IntroducirValores(); }, "1 2 3 0 0 1 -1 -1"),
            "\nIntroduzca los elementos de la matriz: \n" + elemento("0, 0") +
                elemento("0, 1") + "\n" + elemento("1, 0") + elemento("1, 1") +
                "\n");
  EXPECT_EQ(Texto(m), "\n\n1+2i\t3\t\n1i\t-1-1i\t");
}

TEST(Entrada, IndicesDeDosCifras) {
  const std::string pregunta =
      ") \n\nIntroduzca la parte real: \nIntroduzca la parte imaginaria: \n";
  CMatriz columna(11, 1), fila(1, 11);
  const std::string porFilas = Capturar([&] { columna.IntroducirValores(); });
  const std::string porColumnas = Capturar([&] { fila.IntroducirValores(); });
  const std::string final10 = "Introduzca el elemento (10, 0" + pregunta;
  const std::string final01 = "Introduzca el elemento (0, 10" + pregunta;
  ASSERT_GE(porFilas.size(), final10.size());
  EXPECT_EQ(porFilas.substr(porFilas.size() - final10.size() - 1), "\n" + final10);
  ASSERT_GE(porColumnas.size(), final01.size());
  EXPECT_EQ(porColumnas.substr(porColumnas.size() - final01.size()), final01);
}

TEST(Entrada, UnFalloDejaCerosEnLoQueFaltaPorLeer) {
  CMatriz m(2, 2);
  Rellenar(m, "1 2 3x 4 5");
  EXPECT_EQ(Texto(m), "\n\n1+2i\t3\t\n0\t0\t");
}

// Un número fuera de double o con un punto tras el exponente se lee entero y
// falla: nada de lo que viene detrás se lee.
struct CasoFallo {
  std::string entrada;
  std::string texto;
};

std::ostream& operator<<(std::ostream& os, const CasoFallo& c) {
  return os << '"' << c.entrada << '"';
}

class FalloQueConsume : public ::testing::TestWithParam<CasoFallo> {};

TEST_P(FalloQueConsume, DejaCerosEnLoQueFaltaPorLeer) {
  CMatriz m(2, 2);
  Rellenar(m, GetParam().entrada);
  EXPECT_EQ(Texto(m), GetParam().texto);
}

INSTANTIATE_TEST_SUITE_P(
    Textos, FalloQueConsume,
    ::testing::Values(
        CasoFallo{"1 2 1e400 4 5 6 7 8", "\n\n1+2i\t0\t\n0\t0\t"},
        CasoFallo{"1 2 3 1e-400 5 6 7 8", "\n\n1+2i\t3\t\n0\t0\t"},
        CasoFallo{"1 2 3 4 1e5.5 6 7 8", "\n\n1+2i\t3+4i\t\n0\t0\t"}));

TEST_F(Ejemplo, LaCopiaEsIndependiente) {
  {
    CMatriz copia(A);
    EXPECT_EQ(Texto(copia), textoA);
    Rellenar(copia, "9 9 9 9 9 9 9 9");
    EXPECT_EQ(Texto(A), textoA);
  }
  // Destruida la copia, el original sigue entero.
  EXPECT_EQ(Texto(A), textoA);
  CMatriz copia(A);
  Rellenar(A, "0 0 0 0 0 0 0 0");
  EXPECT_EQ(Texto(copia), textoA);
}

TEST_F(Ejemplo, LaAsignacionCopiaLosElementos) {
  CMatriz C(2, 2);
  EXPECT_EQ(Capturar([&] { C = A; }), "");
  EXPECT_EQ(Texto(C), textoA);
  EXPECT_EQ(Capturar([&] { C = C; }), "");
  EXPECT_EQ(Texto(C), textoA);
}

TEST(Asignacion, ConDimensionesDistintasAvisaYNoCambiaNada) {
  CMatriz m22(2, 2), m32(3, 2), m23(2, 3);
  Rellenar(m32, "1 1 2 2 3 3 4 4 5 5 6 6");
  Rellenar(m22, "7 0 8 0 9 0 1 0");
  const std::string texto32 = Texto(m32), texto22 = Texto(m22);
  const std::string aviso =
      "\nNo se pueden igualar matrices de dimensiones distintas";
  EXPECT_EQ(Capturar([&] { m32 = m22; }), aviso);
  EXPECT_EQ(Texto(m32), texto32);
  EXPECT_EQ(Capturar([&] { m22 = m23; }), aviso);
  EXPECT_EQ(Texto(m22), texto22);
}

TEST_F(Ejemplo, SumaRestaYProducto) {
  std::string sumada, restada, multiplicada;
  EXPECT_EQ(Capturar([&] {
              CMatriz s = A + B;
              CMatriz r = A - B;
              CMatriz p = A * B;
              sumada = Texto(s);
              restada = Texto(r);
              multiplicada = Texto(p);
            }),
            "");
  EXPECT_EQ(sumada, "\n\n2+2i\t3+1i\t\n2+3i\t0-2i\t");
  EXPECT_EQ(restada, "\n\n2i\t3-1i\t\n-2-1i\t-2\t");
  EXPECT_EQ(multiplicada, "\n\n7+8i\t1-2i\t\n0-3i\t-3\t");
  EXPECT_EQ(Texto(A), textoA);
  EXPECT_EQ(Texto(B), textoB);
}

TEST_F(Ejemplo, ElCuadradoConElMismoOperandoALosDosLados) {
  CMatriz cuadrado = A * A;
  // (1+2i)² + 3·1i = -3+7i; (1+2i)·3 + 3·(-1-1i) = 0+3i;
  // 1i·(1+2i) + (-1-1i)·1i = -1+0i; 1i·3 + (-1-1i)² = 0+5i.
  EXPECT_EQ(Texto(cuadrado), "\n\n-3+7i\t3i\t\n-1\t5i\t");
  EXPECT_EQ(Texto(A), textoA);
}

TEST(Aritmetica, ElCeroNegativoSobreviveALaResta) {
  CMatriz A(1, 1), B(1, 1);
  Rellenar(A, "-0 -2");
  CMatriz resta = A - B;
  CMatriz suma = A + B;
  EXPECT_EQ(Texto(resta), "\n\n-0-2i\t");
  EXPECT_EQ(Texto(suma), "\n\n0-2i\t");
}

// La suma de cada elemento del producto: en float, en orden creciente y
// desde +0.
struct CasoSuma {
  const char* nombre;
  int filas, comunes, columnas;
  const char* izquierda;
  const char* derecha;
  const char* texto;
};

class SumaDelProducto : public ::testing::TestWithParam<CasoSuma> {};

TEST_P(SumaDelProducto, EnFloatEnOrdenYDesdeCeroPositivo) {
  const CasoSuma& caso = GetParam();
  CMatriz izquierda(caso.filas, caso.comunes),
      derecha(caso.comunes, caso.columnas);
  Rellenar(izquierda, caso.izquierda);
  Rellenar(derecha, caso.derecha);
  CMatriz p = izquierda * derecha;
  EXPECT_EQ(Texto(p), caso.texto);
}

INSTANTIATE_TEST_SUITE_P(
    Aritmetica, SumaDelProducto,
    ::testing::Values(
        // 1 + 2^-24 se pierde en float; sumado en otro orden, o con más
        // precisión, quedaría 2^-24 = 5.96046e-08.
        CasoSuma{"EnFloatYEnOrden", 1, 3, 1,
                 "1 0 0.000000059604644775390625 0 -1 0", "1 0 1 0 1 0",
                 "\n\n0\t"},
        // (1e-30, 0)·(-1e-30, -1e-30) = (-1e-60 - 0·(-1e-30),
        // -1e-60 + 0·(-1e-30)) se desvanece en (-0, -0); sumado a +0 queda
        // +0, escrito 0. Desde -0 quedaría -0.
        CasoSuma{"DesdeCeroPositivo", 2, 2, 2,
                 "1e-30 0 1e-30 0 1e-30 0 1e-30 0",
                 "-1e-30 -1e-30 -1e-30 -1e-30 -1e-30 -1e-30 -1e-30 -1e-30",
                 "\n\n0\t0\t\n0\t0\t"}),
    [](const ::testing::TestParamInfo<CasoSuma>& caso) {
      return std::string(caso.param.nombre);
    });

TEST(Aritmetica, DimensionesQueNoCasan) {
  CMatriz m22(2, 2), m23(2, 3), m32(3, 2), m24(2, 4);
  Rellenar(m22, "1 1 2 2 3 3 4 4");
  Rellenar(m23, "1 0 1 0 1 0 1 0 1 0 1 0");
  Rellenar(m32, "1 0 2 0 3 0 4 0 5 0 6 0");
  Rellenar(m24, "1 0 0 0 0 0 1 0 0 0 1 0 0 0 0 1");
  const std::string texto22 = Texto(m22);

  std::string resultado;
  auto guardar = [&](CMatriz r) { resultado = Texto(r); };
  EXPECT_EQ(Capturar([&] { guardar(m22 + m23); }),
            "\nNo se pueden sumar las matrices");
  EXPECT_EQ(resultado, texto22);
  EXPECT_EQ(Capturar([&] { guardar(m22 - m32); }),
            "\nNo se pueden restar las matrices");
  EXPECT_EQ(resultado, texto22);
  EXPECT_EQ(Capturar([&] { guardar(m23 * m22); }),
            "\nNo se pueden multiplicar las matrices");
  EXPECT_EQ(resultado, "\n\n0\t0\t\n0\t0\t");
  EXPECT_EQ(Capturar([&] { guardar(m32 * m24); }), "");
  // Fila i de m32 por [(1, 0), (0, 0), (0, 0), (1, 0); (0, 0), (1, 0),
  // (0, 0), (0, 1)]: (a, b) da a, b, 0, a+bi.
  EXPECT_EQ(resultado,
            "\n\n1\t2\t0\t1+2i\t\n3\t4\t0\t3+4i\t\n5\t6\t0\t5+6i\t");
}

// Deja al proceso sin memoria para nada de lo que sigue. Con
// AddressSanitizer, que reserva mucho espacio de direcciones para sí, el
// límite lo pone ASAN_OPTIONS (max_allocation_size_mb); en Windows de 32 bits
// lo pone el tamaño de las direcciones.
void LimitarMemoria() {
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
  const rlimit limite{512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &limite);
#endif
}

#ifdef _WIN32
// En Windows abort termina el proceso con el estado 3.
const auto PorAbort = ::testing::ExitedWithCode(3);
#else
const auto PorAbort = ::testing::KilledBySignal(SIGABRT);
#endif

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer avisa por su cuenta de la reserva fallida.
const char* const kSinMensaje = "";
#else
const char* const kSinMensaje = "^$";
#endif

// Con dimensiones negativas, o que ninguna memoria puede servir, el proceso
// termina con abort, sin escribir nada.
class SinMemoria : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SinMemoria, TerminaConAbort) {
  const int filas = GetParam().first, columnas = GetParam().second;
  EXPECT_EXIT(
      {
        LimitarMemoria();
        CMatriz m(filas, columnas);
        m.Visualizar();
      },
      PorAbort, kSinMensaje);
}

INSTANTIATE_TEST_SUITE_P(
    Dimensiones, SinMemoria,
    ::testing::Values(std::make_pair(-1, 2), std::make_pair(2, -1),
                      std::make_pair(INT_MIN, INT_MIN),
                      std::make_pair(INT_MAX, 1), std::make_pair(1, INT_MAX)));

}  // namespace
