// La gramática de una tecla, sin terminal: cada caso son los bytes que
// envía un terminal, en las escrituras en que llegan y con lo que tarda cada
// una desde la anterior, y cuántos de ellos forman la tecla. Lo demás es de
// quien lea después.
#include "Tecla.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Consola::Plazo;

// La demora de escape de estas pruebas, en milisegundos: la de la pausa.
constexpr long kDemora = 500;

// Una escritura del terminal: sus bytes, que llegan juntos, y cuántos
// milisegundos después de la anterior.
struct Escritura {
  long tras;
  std::string bytes;
};

// Los bytes de unas escrituras, con un reloj propio: cada byte llega a la
// hora de su escritura, y la gramática lo recibe si llega dentro de su plazo
// (contado desde el byte anterior), como de un terminal de verdad.
class Llegadas final : public Consola::Bytes {
 public:
  explicit Llegadas(const std::vector<Escritura>& escrituras) {
    long hora = 0;
    for (const Escritura& e : escrituras) {
      hora += e.tras;
      for (char c : e.bytes) bytes_.push_back({hora, static_cast<unsigned char>(c)});
    }
  }

  bool Siguiente(unsigned char& byte, Plazo plazo) override {
    if (plazo == Plazo::Ninguno && leidos_ == bytes_.size()) {
      ADD_FAILURE() << "la tecla espera sin límite un byte que no llega nunca";
      return false;
    }
    const long limite = plazo == Plazo::Ninguno ? std::numeric_limits<long>::max()
                        : plazo == Plazo::Demora ? ahora_ + kDemora
                                                 : ahora_;
    if (leidos_ == bytes_.size() || bytes_[leidos_].first > limite) {
      ahora_ = limite;
      return false;
    }
    ahora_ = std::max(ahora_, bytes_[leidos_].first);
    byte = bytes_[leidos_++].second;
    return true;
  }

 private:
  std::vector<std::pair<long, unsigned char>> bytes_;
  std::size_t leidos_ = 0;
  long ahora_ = 0;
};

struct CasoTecla {
  const char* nombre;
  std::vector<Escritura> escrituras;
  std::size_t tecla;  // cuántos de sus bytes, desde el primero, son la tecla
  bool utf8 = true;   // el terminal es UTF-8 (IUTF8) o de un byte por carácter
};

std::ostream& operator<<(std::ostream& os, const CasoTecla& caso) { return os << caso.nombre; }

// La tecla y lo que viene detrás, en una sola escritura, como un pegado o
// la respuesta de un terminal.
CasoTecla Junto(const char* nombre, const std::string& tecla, const std::string& detras,
                bool utf8 = true) {
  return {nombre, {{0, tecla + detras}}, tecla.size(), utf8};
}

constexpr bool kUnByte = false;

class Gramatica : public ::testing::TestWithParam<CasoTecla> {};

TEST_P(Gramatica, LeeLaTeclaYNadaMas) {
  const CasoTecla& caso = GetParam();
  Llegadas bytes(caso.escrituras);
  EXPECT_EQ(static_cast<std::size_t>(Consola::LeerTecla(bytes, caso.utf8)), caso.tecla);
}

std::string Nombre(const ::testing::TestParamInfo<CasoTecla>& info) { return info.param.nombre; }

// Lo que envían al pulsar sus teclas xterm, VT220, la consola de Linux y
// rxvt, y lo que responde un terminal a una pregunta, con algo detrás en la
// misma escritura.
INSTANTIATE_TEST_SUITE_P(
    Secuencias, Gramatica,
    ::testing::Values(
        Junto("Letra", "x", "echo PASTED\r"), Junto("Flecha", "\x1b[A", "abc"),
        Junto("FlechaYFlecha", "\x1b[B", "\x1b[A"), Junto("F1", "\x1bOP", "abc"),
        Junto("F5", "\x1b[15~", "abc"), Junto("CtrlArriba", "\x1b[1;5A", "abc"),
        Junto("MayusF5", "\x1b[15;2~", "abc"),
        Junto("F1DeLaConsolaDeLinux", "\x1b[[A", "abc"),
        Junto("MayusInsertarDeRxvt", "\x1b[2$", "abc"),
        Junto("CtrlMayusInsertarDeRxvt", "\x1b[2@", "abc"),
        Junto("CtrlInsertarDeRxvt", "\x1b[2^", "abc"),
        // ESC O a es Ctrl-Arriba en rxvt: lo que sigue a ESC O es su final.
        Junto("CtrlArribaDeRxvt", "\x1bOa", "bcd"), Junto("Ss3YCorchete", "\x1bO[", "abc"),
        Junto("AtributosDelTerminal", "\x1b[?1;2c", "abc"),
        Junto("FormaDelCursor", "\x1b[1 q", "abc"),
        // Alt con una flecha en rxvt, y Alt-Esc con otra tecla.
        Junto("AltArribaDeRxvt", "\x1b\x1b[A", "abc"),
        Junto("AltF1DeRxvt", "\x1b\x1bOP", "abc"), Junto("EscEscX", "\x1b\x1bx", "abc"),
        Junto("EscEscEnie", "\x1b\x1b\xc3\xb1", "abc"),
        // Alt-]: tras ESC ESC no empieza una cadena.
        Junto("EscEscCorcheteDeCierre", "\x1b\x1b]", "11;rgb:0000/0000/0000\x1b\\"),
        Junto("AltX", "\x1bx", "abc"), Junto("AltEnie", "\x1b\xc3\xb1", "abc"),
        Junto("AltEuro", "\x1b\xe2\x82\xac", "abc")),
    Nombre);

// Las cadenas de control (OSC, DCS, SOS, PM, APC), las respuestas del
// terminal, enteras hasta su final.
INSTANTIATE_TEST_SUITE_P(
    Cadenas, Gramatica,
    ::testing::Values(
        Junto("ColorDelFondo", "\x1b]11;rgb:0000/0000/0000\x1b\\", "abc"),
        Junto("ColorDelFondoConBel", "\x1b]11;rgb:0000/0000/0000\x07", "abc"),
        Junto("CapacidadDeXtgettcap", "\x1bP1+r544e=787465726d\x1b\\", "abc"),
        // Solo OSC termina en BEL: en una DCS es un byte más.
        Junto("BelEnUnaDcs", "\x1bP1+r\x07" "544e\x1b\\", "abc"),
        Junto("RespuestaApc", "\x1b_Gi=1;OK\x1b\\", "abc"),
        Junto("RespuestaPm", "\x1b^hola\x1b\\", "abc"), Junto("CadenaSos", "\x1bXhola\x1b\\", "abc"),
        Junto("AnuladaConCan", "\x1b]11;rgb\x18", "abc"),
        Junto("AnuladaConSub", "\x1bPq#0\x1a", "abc"),
        // Un ESC que no empieza ST la termina, con el byte que le sigue.
        Junto("TerminadaPorOtroEsc", "\x1b]11;?\x1b[", "Aabc"),
        // En UTF-8, 0x9C es parte de un carácter (Ü), no ST.
        Junto("TituloEnUtf8", "\x1b]lT\xc3\x9c" "bingen\x1b\\", "abc"),
        // Como mucho 4096 bytes tras su comienzo: lo demás queda.
        Junto("SinFinal", "\x1bP" + std::string(4096, 'a'), std::string(904, 'a')),
        Junto("SinFinalEn8Bits", "\x90" + std::string(4096, 'a'), std::string(904, 'a') + "\x9c",
              kUnByte)),
    Nombre);

// Un carácter UTF-8 entero en un terminal UTF-8; cada byte, en uno de un
// byte por carácter.
INSTANTIATE_TEST_SUITE_P(
    Caracteres, Gramatica,
    ::testing::Values(
        Junto("Apertura", "\xc2\xbf", "abc"), Junto("Enie", "\xc3\xb1", "abc"),
        Junto("Devanagari", "\xe0\xa4\x85", "abc"), Junto("Euro", "\xe2\x82\xac", "abc"),
        Junto("Emoji", "\xf0\x9f\x98\x80", "abc"), Junto("UltimoInicioDeDos", "\xdf\x80", "abc"),
        Junto("AAncha", "\xef\xbc\xa1", "abc"),
        Junto("UltimoInicioDeCuatro", "\xf4\x8f\xbf\xbd", "abc"),
        // Lo que no empieza un carácter es un byte solo.
        Junto("InicioF5", "\xf5", "\x80\x80\x80" "abc"), Junto("ContinuacionSola", "\x80", "abc"),
        Junto("ByteFF", "\xff", "abc"), Junto("InicioImposible", "\xc0", "abc"),
        Junto("CsiDeC1", "\x9b", "Aabc"), Junto("DcsDeC1", "\x90", "abc"),
        // El byte que corta un carácter sin acabar es de la tecla.
        Junto("CaracterRoto", "\xe2" "a", "bc"), Junto("CortadoPorUnaEnie", "\xc3\xc3", "\xb1" "abc"),
        Junto("EnieEnLatin1", "\xf1", "abc", kUnByte), Junto("EAgudaEnLatin1", "\xe9", "r", kUnByte),
        Junto("AltEAgudaEnLatin1", "\x1b\xe9", "abc", kUnByte),
        Junto("AtildeEnLatin1", "\xc3", "\xb1" "abc", kUnByte)),
    Nombre);

// En un terminal de 8 bits, los bytes de C1 que abren algo, con lo que sigue
// en la misma escritura, como en una respuesta: lo mismo que con ESC.
INSTANTIATE_TEST_SUITE_P(
    OchoBits, Gramatica,
    ::testing::Values(
        Junto("Flecha", "\x9b" "A", "abc", kUnByte),
        Junto("CtrlArriba", "\x9b" "1;5A", "abc", kUnByte),
        Junto("F1", "\x8f" "P", "abc", kUnByte),
        Junto("Ss3YCorchete", "\x8f[", "abc", kUnByte),
        Junto("ColorDelFondo", "\x9d" "11;rgb:0000/0000/0000\x9c", "abc", kUnByte),
        Junto("ColorDelFondoConBel", "\x9d" "11;rgb:0000/0000/0000\x07", "abc", kUnByte),
        Junto("Capacidad", "\x90" "1+r544e=787465726d\x9c", "abc", kUnByte),
        Junto("RespuestaApc", "\x9f" "Gi=1;OK\x9c", "abc", kUnByte),
        Junto("CadenaSos", "\x98" "hola\x9c", "abc", kUnByte),
        Junto("RespuestaPm", "\x9e" "hola\x9c", "abc", kUnByte)),
    Nombre);

// Cuando no todo llega de una vez: el resto de una tecla, por partes dentro
// de la demora de escape; lo que llega después de ella, o lo que solo una
// respuesta envía de una vez y llega después, es otra tecla.
INSTANTIATE_TEST_SUITE_P(
    Tiempos, Gramatica,
    ::testing::Values(
        CasoTecla{"EscSolo", {{0, "\x1b"}}, 1},
        CasoTecla{"EscYTardeUnaLetra", {{0, "\x1b"}, {kDemora + 1, "x"}}, 1},
        CasoTecla{"EscYALaDemoraUnaLetra", {{0, "\x1b"}, {kDemora, "x"}}, 2},
        CasoTecla{"FlechaByteAByte", {{0, "\x1b"}, {10, "["}, {10, "A"}, {10, "b"}}, 3},
        CasoTecla{"FlechaPorUnEnlaceLento", {{0, "\x1b"}, {400, "["}, {400, "1;5"}, {400, "A"}}, 6},
        CasoTecla{"AltCorchete", {{0, "\x1b["}}, 2},
        CasoTecla{"CsiSinFinal", {{0, "\x1b[1;5"}}, 5},
        CasoTecla{"AltO", {{0, "\x1bO"}}, 2},
        // Tras ESC [ o ESC O, lo que llega dentro de la demora es su final.
        CasoTecla{"AltCorcheteYUnaLetra", {{0, "\x1b["}, {200, "x"}}, 3},
        // Alt-Esc, y una letra tecleada después.
        CasoTecla{"EscEsc", {{0, "\x1b\x1b"}}, 2},
        CasoTecla{"EscEscYDespuesUnaLetra", {{0, "\x1b\x1b"}, {200, "x"}}, 2},
        CasoTecla{"EscYEscPorPartes", {{0, "\x1b"}, {200, "\x1b"}, {0, "[A"}}, 4},
        // Alt con una letra que abre una cadena, y lo tecleado después.
        CasoTecla{"AltCorcheteDeCierre", {{0, "\x1b]"}, {100, "11;?\x07"}}, 2},
        CasoTecla{"AltP", {{0, "\x1bP"}}, 2},
        CasoTecla{"AltX", {{0, "\x1bX"}, {100, "hola\x1b\\"}}, 2},
        CasoTecla{"AltCircunflejo", {{0, "\x1b^"}, {100, "a"}}, 2},
        CasoTecla{"AltSubrayado", {{0, "\x1b_"}, {100, "a"}}, 2},
        // Una cadena empezada sigue por partes, y la corta la demora.
        CasoTecla{"CadenaPorPartes",
                  {{0, "\x1b]11;rgb:"}, {300, "0000/0000/0000"}, {300, "\x1b\\"}, {0, "abc"}},
                  25},
        CasoTecla{"CadenaCortada", {{0, "\x1b]11;"}, {kDemora + 1, "x"}}, 5},
        CasoTecla{"EuroPorPartes", {{0, "\xe2"}, {300, "\x82"}, {300, "\xac"}, {0, "x"}}, 3},
        CasoTecla{"DevanagariCortado", {{0, "\xe0\xa4"}, {kDemora + 1, "\x85"}}, 2},
        CasoTecla{"InicioDeEnie", {{0, "\xc3"}}, 1}),
    Nombre);

// Un byte de C1 tecleado en un terminal de un byte por carácter es un
// carácter de su juego (en CP1251: ђ, ‘, ќ, ћ, џ, ›, Џ), no el comienzo de
// una secuencia: lo que se teclea después queda.
INSTANTIATE_TEST_SUITE_P(
    CaracteresDeC1, Gramatica,
    ::testing::Values(CasoTecla{"Dje", {{0, "\x90"}, {200, "abc"}}, 1, kUnByte},
                      CasoTecla{"Comilla", {{0, "\x98"}, {200, "abc"}}, 1, kUnByte},
                      CasoTecla{"Kje", {{0, "\x9d"}, {200, "abc"}}, 1, kUnByte},
                      CasoTecla{"Tshe", {{0, "\x9e"}, {200, "abc"}}, 1, kUnByte},
                      CasoTecla{"Dzhe", {{0, "\x9f"}, {200, "abc"}}, 1, kUnByte},
                      CasoTecla{"Angular", {{0, "\x9b"}, {200, "A"}}, 1, kUnByte},
                      CasoTecla{"DzheMayuscula", {{0, "\x8f"}, {200, "P"}}, 1, kUnByte},
                      CasoTecla{"DjeSolo", {{0, "\x90"}}, 1, kUnByte}),
    Nombre);

}  // namespace
