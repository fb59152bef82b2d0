// La consola sobre el sistema de las pruebas: lo que hace con cada cosa que
// el sistema le responde (trozos, interrupciones, esperas, errores), la
// pausa, el fin y sus avisos, y el contrato de Estandar().
#include "Consola.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "AvisoDeLaPausa.h"
#include "Captura.h"
#include "Numero.h"
#include "SistemaDePrueba.h"

namespace {

using Suceso = SistemaDePrueba::Suceso;

// Un diálogo pequeño, como el del programa: pregunta, lee un número y lo
// escribe, dos veces, y termina.
int DialogoPequeno(SistemaDePrueba& sistema) {
  Consola::Flujos flujos(sistema);
  for (int k = 0; k < 2; ++k) {
    Consola::NuevaLinea();
    Consola::Escribir("Introduzca la parte real: ");
    float v = 0;
    LeerNumero(flujos, v);
    char texto[kLargoNumero];
    Consola::NuevaLinea();
    Consola::Escribir(texto, static_cast<std::size_t>(FormatoNumero(texto, v) - texto));
  }
  return Consola::Terminar(flujos);
}

const std::string kDialogo =
    "\nIntroduzca la parte real: \n1.5\nIntroduzca la parte real: \n-2" + kAvisoDeLaPausa + "\n";

// Lo que el sistema responde a las lecturas y a las escrituras no cambia lo
// que sale: las interrupciones se repiten, las esperas esperan y las
// escrituras cortas siguen con lo que falta.
struct CasoRespuestas {
  const char* nombre;
  std::vector<int> alLeer;
  std::vector<int> alEscribir;
  int esperasDeEntrada;
  int esperasDeSalida;
};

std::ostream& operator<<(std::ostream& os, const CasoRespuestas& caso) { return os << caso.nombre; }

class Respuestas : public ::testing::TestWithParam<CasoRespuestas> {};

TEST_P(Respuestas, LaSalidaEsLaDeSiempre) {
  const CasoRespuestas& caso = GetParam();
  SistemaDePrueba sistema("1.5 -2");
  sistema.ResponderALeer(caso.alLeer);
  sistema.ResponderAEscribir(caso.alEscribir);
  EXPECT_EQ(DialogoPequeno(sistema), 0);
  EXPECT_EQ(sistema.Salida(), kDialogo);
  EXPECT_EQ(sistema.Errores(), "");
  EXPECT_EQ(sistema.EsperasDeEntrada(), caso.esperasDeEntrada);
  EXPECT_EQ(sistema.EsperasDeSalida(), caso.esperasDeSalida);
}

INSTANTIATE_TEST_SUITE_P(
    Sistema, Respuestas,
    ::testing::Values(
        CasoRespuestas{"DeUnaVez", {}, {}, 0, 0},
        CasoRespuestas{"EntradaInterrumpida", {-EINTR, -EINTR, 2}, {}, 0, 0},
        CasoRespuestas{"EntradaSinDatosAun", {-EAGAIN, 1, -EAGAIN, -EINTR}, {}, 2, 0},
        CasoRespuestas{"SalidaInterrumpida", {}, {-EINTR, -EINTR, -EINTR}, 0, 0},
        CasoRespuestas{"SalidaLlenaSinEspera", {}, {-EAGAIN, 3, -EAGAIN, -EAGAIN}, 0, 3},
        CasoRespuestas{"EscriturasCortas", {}, {1, 1, 5, 2, 1}, 0, 0}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Al azar, con cualquier semilla: los mismos bytes.
TEST(RespuestasAlAzar, LaSalidaEsLaDeSiempre) {
  for (std::uint64_t semilla = 1; semilla <= 200; ++semilla) {
    SistemaDePrueba sistema("1.5 -2");
    sistema.AlAzar(semilla);
    EXPECT_EQ(DialogoPequeno(sistema), 0) << semilla;
    EXPECT_EQ(sistema.Salida(), kDialogo) << semilla;
  }
}

// Una salida que se pierde: nada más se escribe en ella, no hay pausa, y se
// dice en la salida de errores, en una línea, con estado 1. Solo un tubo
// cuyo lector se fue (EPIPE) calla: se fue a propósito.
struct CasoPerdida {
  const char* nombre;
  std::vector<int> alEscribir;  // las escrituras que la pierden
  std::string llegado;          // lo que llegó antes de perderse
  std::string aviso;
};

std::ostream& operator<<(std::ostream& os, const CasoPerdida& caso) { return os << caso.nombre; }

class SalidaQueSePierde : public ::testing::TestWithParam<CasoPerdida> {};

TEST_P(SalidaQueSePierde, NadaMasSeEscribeYSeDice) {
  const CasoPerdida& caso = GetParam();
  SistemaDePrueba sistema("1.5 -2");
  sistema.ComoTerminal();
  sistema.ResponderAEscribir(caso.alEscribir);
  EXPECT_EQ(DialogoPequeno(sistema), 1);
  EXPECT_EQ(sistema.Salida(), caso.llegado);
  EXPECT_EQ(sistema.Errores(), caso.aviso);
  EXPECT_EQ(sistema.Teclas(), 0);
  // Sin salida nadie ve las preguntas: no se espera su respuesta.
  EXPECT_EQ(sistema.Lecturas(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Errores, SalidaQueSePierde,
    ::testing::Values(
        CasoPerdida{"DiscoLleno", {-ENOSPC},  "",
                    "cmatriz: no se pudo escribir la salida: disco lleno (ENOSPC)\n"},
        CasoPerdida{"FicheroDemasiadoGrande", {1000, -EFBIG}, "\n",
                    "cmatriz: no se pudo escribir la salida: fichero demasiado grande (EFBIG)\n"},
        CasoPerdida{"Cerrada", {-EBADF}, "",
                    "cmatriz: no se pudo escribir la salida: descriptor incorrecto (EBADF)\n"},
        CasoPerdida{"NoEscribeNada", {1000, 0}, "\n",
                    "cmatriz: no se pudo escribir la salida: error de entrada/salida (EIO)\n"},
        CasoPerdida{"TrasUnaEscrituraCorta", {1000, 5, -EIO}, "\nIntro",
                    "cmatriz: no se pudo escribir la salida: error de entrada/salida (EIO)\n"},
        CasoPerdida{"TuboRoto", {-EPIPE}, "", ""}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Una salida sin espera (EAGAIN) que no se puede esperar se pierde.
TEST(SalidaSinEspera, UnaEsperaQueFallaLaPierde) {
  SistemaDePrueba sistema("1.5 -2");
  sistema.SinEsperas(EINVAL);
  sistema.ResponderAEscribir({-EAGAIN});
  EXPECT_EQ(DialogoPequeno(sistema), 1);
  EXPECT_EQ(sistema.EsperasDeSalida(), 1);
  EXPECT_EQ(sistema.Salida(), "");
  EXPECT_EQ(sistema.Errores(),
            "cmatriz: no se pudo escribir la salida: recurso no disponible por ahora (EAGAIN)\n");
}

// Una lectura que falla no es el fin de la entrada: el diálogo sigue como si
// lo fuera, sin pausa; lo pendiente sale antes que el aviso, que va en una
// línea a la salida de errores, y el estado es 1.
TEST(LecturaFallida, LaSalidaAntesQueElAvisoYSinPausa) {
  SistemaDePrueba sistema("1.5");
  sistema.ComoTerminal();
  sistema.ErrorAlFinal(EIO);
  EXPECT_EQ(DialogoPequeno(sistema), 1);
  const std::vector<Suceso>& sucesos = sistema.Sucesos();
  ASSERT_FALSE(sucesos.empty());
  EXPECT_EQ(sucesos.back(),
            (Suceso{Suceso::Errores, "cmatriz: no se pudo leer la entrada: error de entrada/salida (EIO)\n"}));
  EXPECT_EQ(sistema.Salida(), "\nIntroduzca la parte real: \n1.5\nIntroduzca la parte real: \n0");
  EXPECT_EQ(sistema.Teclas(), 0);
}

// Una entrada sin datos aún (EAGAIN) que no se puede esperar, como con poll
// sin descriptores (RLIMIT_NOFILE 0): no se lee a ciegas una y otra vez; es
// una lectura fallida.
TEST(LecturaFallida, UnaEsperaQueFallaNoSeRepite) {
  SistemaDePrueba sistema("1.5 -2");
  sistema.SinEsperas(EINVAL);
  sistema.ResponderALeer({-EAGAIN});
  EXPECT_EQ(DialogoPequeno(sistema), 1);
  EXPECT_EQ(sistema.Lecturas(), 1);
  EXPECT_EQ(sistema.EsperasDeEntrada(), 1);
  EXPECT_EQ(sistema.Errores(),
            "cmatriz: no se pudo leer la entrada: recurso no disponible por ahora (EAGAIN)\n");
}

// Una entrada que no se puede leer (EBADF: abierta solo para escribir) ha
// fallado. Sin entrada (un descriptor cerrado) el sistema da el fin, como el
// de una vacía.
TEST(LecturaFallida, UnDescriptorQueNoSePuedeLeer) {
  SistemaDePrueba sistema("1.5 -2");
  sistema.ResponderALeer({-EBADF});
  EXPECT_EQ(DialogoPequeno(sistema), 1);
  EXPECT_EQ(sistema.Lecturas(), 1);
  EXPECT_EQ(sistema.Salida(), "\nIntroduzca la parte real: \n0\nIntroduzca la parte real: \n0");
  EXPECT_EQ(sistema.Errores(), "cmatriz: no se pudo leer la entrada: descriptor incorrecto (EBADF)\n");
}

// La pausa: el aviso sale con lo pendiente en una sola escritura y, solo
// ante un terminal, se espera la tecla antes del fin de línea. La del
// sistema (Windows) tiene su propio aviso: se vacía la salida y se espera.
struct CasoPausa {
  const char* nombre;
  bool terminal;
  bool propia;
  std::vector<Suceso> sucesos;
};

std::ostream& operator<<(std::ostream& os, const CasoPausa& caso) { return os << caso.nombre; }

class PausaEnSuOrden : public ::testing::TestWithParam<CasoPausa> {};

TEST_P(PausaEnSuOrden, ElAvisoYLaTeclaEnSuOrden) {
  SistemaDePrueba sistema;
  if (GetParam().terminal) sistema.ComoTerminal();
  if (GetParam().propia) sistema.ConPausaPropia();
  {
    Consola::Flujos flujos(sistema);
    Consola::Escribir("0\t");
    EXPECT_EQ(Consola::Terminar(flujos), 0);
  }
  EXPECT_EQ(sistema.Sucesos(), GetParam().sucesos);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, PausaEnSuOrden,
    ::testing::Values(
        CasoPausa{"SinTerminal", false, false,
                  {{Suceso::Salida, "0\t" + kAvisoDeLaPausa + "\n"}}},
        CasoPausa{"AnteUnTerminal", true, false,
                  {{Suceso::Salida, "0\t" + kAvisoDeLaPausa},
                   {Suceso::Tecla, ""},
                   {Suceso::Salida, "\n"}}},
        CasoPausa{"DelSistema", false, true, {{Suceso::Salida, "0\t"}, {Suceso::Tecla, ""}}}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// La pausa del sistema, con la salida perdida: nadie vería su aviso.
TEST(PausaDelSistema, NoEsperaSinSalida) {
  SistemaDePrueba sistema;
  sistema.ConPausaPropia();
  sistema.PerderLaSalida(ENOSPC);
  {
    Consola::Flujos flujos(sistema);
    Consola::Escribir("0\t");
    EXPECT_EQ(Consola::Terminar(flujos), 1);
  }
  EXPECT_EQ(sistema.Teclas(), 0);
}

// Un texto de varias veces el búfer de la salida llega entero y en orden,
// se escriba de una vez, a trozos o carácter a carácter.
TEST(Salida, UnTextoMayorQueElBuferLlegaEntero) {
  std::string texto;
  for (int k = 0; k < 5000; ++k) texto += std::to_string(k) + (k % 10 ? '\t' : '\n');
  for (int forma = 0; forma < 3; ++forma) {
    SistemaDePrueba sistema;
    {
      Consola::Flujos flujos(sistema);
      if (forma == 0) Consola::Escribir(texto.data(), texto.size());
      for (std::size_t p = 0; forma == 1 && p < texto.size(); p += 1000)
        Consola::Escribir(texto.data() + p, std::min<std::size_t>(1000, texto.size() - p));
      for (std::size_t p = 0; forma == 2 && p < texto.size(); ++p) Consola::Escribir(texto[p]);
    }
    EXPECT_EQ(sistema.Salida(), texto) << forma;
  }
}

// La consola del diálogo son los Flujos vivos más recientes; al morir, vuelve
// a serlo la de antes. Unos Flujos sin sistema toman el de los vivos: así
// una prueba ejecuta el main del programa sobre el suyo.
TEST(Estandar, SonLosFlujosVivosMasRecientes) {
  ConsolaDePrueba fuera;
  {
    ConsolaDePrueba dentro;
    EXPECT_EQ(&Consola::Estandar(), &dentro.Flujos());
    {
      Consola::Flujos delPrograma;
      EXPECT_EQ(&delPrograma.DelSistema(), &dentro.Sistema());
      Consola::Escribir("+");
    }
    Consola::Escribir("dentro");
    EXPECT_EQ(dentro.Salida(), "+dentro");
  }
  Consola::Escribir("fuera");
  EXPECT_EQ(fuera.Salida(), "fuera");
}

// Sin ningunos vivos no hay adónde escribir, y destruirlos fuera de orden
// dejaría la consola en unos muertos: son errores del programa, que termina
// en el acto con un aviso.
TEST(EstandarDeathTest, SinFlujosVivosElProgramaTermina) {
  EXPECT_DEATH(Consola::NuevaLinea(), "cmatriz: error del programa: no hay ningunos Consola::Flujos vivos");
}

TEST(EstandarDeathTest, FlujosDestruidosFueraDeOrdenTerminanElPrograma) {
  EXPECT_DEATH(
      {
        SistemaDePrueba sistema;
        auto* primeros = new Consola::Flujos(sistema);
        auto* segundos = new Consola::Flujos(sistema);
        delete primeros;
        delete segundos;
      },
      "cmatriz: error del programa: unos Consola::Flujos se destruyen fuera de orden");
}

// Los avisos de los errores que ninguna prueba del programa entero puede
// provocar de verdad (esas están en MainCMatriz_test.cpp, con los demás):
// cada uno, la línea que ve el usuario, con su nombre en castellano; uno sin
// nombre, con su número.
struct CasoAviso {
  const char* nombre;
  bool deLectura;  // si no, de escritura
  int error;
  std::string aviso;
};

std::ostream& operator<<(std::ostream& os, const CasoAviso& caso) { return os << caso.nombre; }

class Avisos : public ::testing::TestWithParam<CasoAviso> {};

TEST_P(Avisos, LaLineaQueVeElUsuario) {
  const CasoAviso& caso = GetParam();
  SistemaDePrueba sistema("1.5");
  if (caso.deLectura) {
    sistema.ErrorAlFinal(caso.error);
  } else {
    sistema.PerderLaSalida(caso.error);
  }
  EXPECT_EQ(DialogoPequeno(sistema), 1);
  EXPECT_EQ(sistema.Errores(), caso.aviso);
}

const CasoAviso kAvisos[] = {
#ifdef EDQUOT
  CasoAviso{"CuotaAgotada", false, EDQUOT,
            "cmatriz: no se pudo escribir la salida: cuota de disco agotada (EDQUOT)\n"},
#endif
  CasoAviso{"TiempoAgotadoAlEscribir", false, ETIMEDOUT,
            "cmatriz: no se pudo escribir la salida: tiempo agotado (ETIMEDOUT)\n"},
  CasoAviso{"TiempoAgotadoAlLeer", true, ETIMEDOUT,
            "cmatriz: no se pudo leer la entrada: tiempo agotado (ETIMEDOUT)\n"},
  CasoAviso{"RedCaida", false, ENETDOWN,
            "cmatriz: no se pudo escribir la salida: red caida (ENETDOWN)\n"},
  CasoAviso{"RedInalcanzable", false, ENETUNREACH,
            "cmatriz: no se pudo escribir la salida: red inalcanzable (ENETUNREACH)\n"},
  CasoAviso{"MaquinaInalcanzable", false, EHOSTUNREACH,
            "cmatriz: no se pudo escribir la salida: maquina inalcanzable (EHOSTUNREACH)\n"},
  CasoAviso{"ConexionAbortada", true, ECONNABORTED,
            "cmatriz: no se pudo leer la entrada: conexion abortada (ECONNABORTED)\n"},
  CasoAviso{"DispositivoInexistente", true, ENXIO,
            "cmatriz: no se pudo leer la entrada: dispositivo inexistente (ENXIO)\n"},
  CasoAviso{"PermisoDenegado", true, EACCES,
            "cmatriz: no se pudo leer la entrada: permiso denegado (EACCES)\n"},
  CasoAviso{"MemoriaInsuficiente", true, ENOMEM,
            "cmatriz: no se pudo leer la entrada: memoria insuficiente (ENOMEM)\n"},
  // Un número que ningún sistema usa.
  CasoAviso{"SinNombreAlLeer", true, 4000,
            "cmatriz: no se pudo leer la entrada: error 4000\n"},
  CasoAviso{"SinNombreAlEscribir", false, 4000,
            "cmatriz: no se pudo escribir la salida: error 4000\n"},
};

INSTANTIATE_TEST_SUITE_P(Errores, Avisos, ::testing::ValuesIn(kAvisos),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

}  // namespace
