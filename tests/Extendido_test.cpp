#include "Extendido.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "ProductoExacto.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMaximo = 0x1.fffffep127f;
constexpr std::uint32_t kNan = 0x7fc00000u;

bool EsNan(std::uint32_t b) { return (b & 0x7fffffffu) > 0x7f800000u; }

// Puntos medios entre dos float, productos exactos de dos float:
// M11 = 3 · 5592409·2^-24 = 1 + 11·2^-24, entre 1 + 5·2^-23 y 1 + 6·2^-23
// (el par, arriba); M13 = 497 · 33757·2^-24 = 1 + 13·2^-24, entre
// 1 + 6·2^-23 (el par, abajo) y 1 + 7·2^-23; el umbral de desbordamiento
// 2^128 - 2^103 = (2^25 - 1)·2^103 = 18631·2^51 · 1801·2^52, entre el mayor
// finito, impar, y 2^128.
constexpr float kM11a = 3, kM11b = 0x555559p-24f;
constexpr float kM13a = 497, kM13b = 33757 * 0x1p-24f;
constexpr float kUmbralA = 18631 * 0x1p51f, kUmbralB = 1801 * 0x1p52f;
constexpr float kAbajo = 0x1.00000ap0f, kPar = 0x1.00000cp0f,
                kArriba = 0x1.00000ep0f;

struct Caso {
  const char* nombre;
  bool resta;  // a·b - c·d si no, a·b + c·d
  float a, b, c, d;
  std::uint32_t esperado;
};

Caso Dif(const char* nombre, float a, float b, float c, float d,
         float esperado) {
  return Caso{nombre, true, a, b, c, d, BitsDeFloat(esperado)};
}
Caso Sum(const char* nombre, float a, float b, float c, float d,
         float esperado) {
  return Caso{nombre, false, a, b, c, d, BitsDeFloat(esperado)};
}
Caso DifNan(const char* nombre, float a, float b, float c, float d,
            std::uint32_t esperado) {
  return Caso{nombre, true, a, b, c, d, esperado};
}

class Componente : public ::testing::TestWithParam<Caso> {};

// El esperado, a mano; un NaN vale por cualquier otro. La referencia
// exacta de las pruebas diferenciales se comprueba con la misma tabla.
::testing::AssertionResult MismosBits(float obtenido, std::uint32_t esperado) {
  const std::uint32_t o = BitsDeFloat(obtenido);
  if (EsNan(esperado) ? EsNan(o) : o == esperado)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hexfloat << obtenido << " en vez de " << FloatDeBits(esperado);
}

TEST_P(Componente, DaLosBitsDeLaAritmeticaExtendida) {
  const Caso& caso = GetParam();
  EXPECT_TRUE(MismosBits(
      caso.resta ? DiferenciaDeProductos(caso.a, caso.b, caso.c, caso.d)
                 : SumaDeProductos(caso.a, caso.b, caso.c, caso.d),
      caso.esperado));
  EXPECT_TRUE(MismosBits(
      caso.resta ? exacto::DiferenciaDeProductos(caso.a, caso.b, caso.c, caso.d)
                 : exacto::SumaDeProductos(caso.a, caso.b, caso.c, caso.d),
      caso.esperado))
      << "la referencia exacta";
}

INSTANTIATE_TEST_SUITE_P(
    Clases, Componente,
    ::testing::Values(
        Dif("Ordinaria", 1, 3, 2, -4, 11), Sum("OrdinariaSuma", 1, -4, 2, 3, 2),
        // M11 - 2^-60 cabe en 64 bits, bajo el punto medio: abajo. En double
        // volvería al punto medio y subiría al par; con cada producto en
        // float, M11 subiría ya al par.
        Dif("UnSoloRedondeo", kM11a, kM11b, 0x1p-30f, 0x1p-30f, kAbajo),
        Sum("UnSoloRedondeoSuma", kM11a, kM11b, -0x1p-30f, 0x1p-30f, kAbajo),
        // M13 + 2^-64 + 2^-87: a 64 bits (unidad 2^-63) la mitad más algo
        // sube a M13 + 2^-63, sobre el punto medio: arriba. Sin lo que hay
        // bajo la mitad sería un empate, quedaría en M13 y bajaría al par.
        Sum("LoQueQuedaBajoLaMitad", kM13a, kM13b, 0x1.000002p0f, 0x1p-64f,
            kArriba),
        // M11 - 2^-70, M13 + 2^-70 y M11 - 2^-65 (un cuarto de la unidad a
        // 64 bits): a 64 bits vuelven al punto medio, que va al par;
        // redondeando de una vez el valor exacto (o con 113 bits) irían
        // abajo, arriba y abajo.
        Dif("VuelveAlPuntoMedio", kM11a, kM11b, 0x1p-35f, 0x1p-35f, kPar),
        Dif("VuelveAlPuntoMedioDeCerca", kM11a, kM11b, 0x1p-33f, 0x1p-32f,
            kPar),
        Sum("VuelveAlPuntoMedioSuma", kM13a, kM13b, 0x1p-35f, 0x1p-35f, kPar),
        // Empates exactos: al par, arriba y abajo.
        Dif("EmpateArriba", kM11a, kM11b, 0, 0, kPar),
        Sum("EmpateAbajo", kM13a, kM13b, 0, 0, kPar),
        // A media unidad de 64 bits (2^-64) del punto medio, empate a 64
        // bits: se queda en él y va al par; algo más allá sale de él.
        Sum("EmpateA64Bits", kM13a, kM13b, 0x1p-32f, 0x1p-32f, kPar),
        Dif("EmpateA64BitsDebajo", kM11a, kM11b, 0x1p-32f, 0x1p-32f, kPar),
        Dif("PasaElEmpateA64BitsDebajo", kM11a, kM11b, 0x1.000002p0f, 0x1p-64f,
            kAbajo),
        // Una suma del mismo signo que pasa de binada: (1 - 3·2^-24) +
        // (4·2^-24 + 2^-64) = 1 + 2^-24 + 2^-64, el punto medio sobre 1 más
        // media unidad de 64 bits de su binada (la de la binada de abajo
        // sería 2^-65): empate, al par, 1. Con 1,5·2^-64, arriba.
        Sum("NuevaBinadaEmpateA64Bits", 0x1.fffffap-1f, 1, 538733 * 0x1p-33f,
            16327370 * 0x1p-32f, 1),
        Sum("NuevaBinadaPasaElEmpate", 0x1.fffff8p-1f, 1, 900659 * 0x1p-33f,
            12207857 * 0x1p-32f, 0x1.000002p0f),
        // 1 - 2^-65 es un empate a 64 bits que sube a 1 y se sale de la
        // mantisa; 1 - 2^-65 - 2^-88 se queda en 1 - 2^-64. Los dos, 1.
        Dif("AcarreoA64Bits", 1, 1, 0x1p-33f, 0x1p-32f, 1),
        Dif("CasiAcarreoA64Bits", 1, 1, 0x1.000002p-33f, 0x1p-32f, 1),
        // Exponentes muy distintos: 2^-298 está 298 bits por debajo y solo
        // cuenta como algo no nulo, que a 64 bits no se ve.
        Dif("MuyPorDebajo", kM11a, kM11b, 0x1p-149f, 0x1p-149f, kPar),
        Sum("MuyPorDebajoSuma", kM13a, kM13b, 0x1p-149f, 0x1p-149f, kPar),
        Dif("MuyPorEncima", 0x1p-149f, 0x1p-149f, 1, -1, 1),
        // Subnormales: 2^-150 es la mitad de 2^-149 y va al par, 0;
        // 1,5·2^-150 sube; 3·2^-150 está entre 1 y 2 unidades de 2^-149 y va
        // al par, 2; (2^24-1)·2^-150 sube al par, 2^23·2^-149 = 2^-126, el
        // menor normal; 3·2^-150 - 2^-298 vuelve al empate a 64 bits;
        // -(2^-140 + 2^-150 + 2^-189), algo más que media unidad, sube en
        // magnitud a -(2^-140 + 2^-149).
        Dif("SubnormalEmpateACero", 0x1p-75f, 0x1p-75f, 0, 0, 0),
        Dif("SubnormalSube", 0x1p-75f, 0x1.8p-75f, 0, 0, 0x1p-149f),
        Dif("SubnormalEmpateAlPar", 0x1.8p-74f, 0x1p-75f, 0, 0, 0x1p-148f),
        Dif("SubnormalAlMenorNormal", 0x1.fffffep-1f, 0x1p-126f, 0, 0,
            0x1p-126f),
        Dif("SubnormalVuelveAlEmpate", 0x1.8p-74f, 0x1p-75f, 0x1p-149f,
            0x1p-149f, 0x1p-148f),
        // 2^-150 + 2^-214, media unidad de 64 bits más: empate, 0; algo
        // más, 2^-149.
        Sum("MitadDelMenorEmpateA64Bits", 0x1p-75f, 0x1p-75f, 0x1p-107f,
            0x1p-107f, 0),
        Sum("MitadDelMenorPasaElEmpate", 0x1p-75f, 0x1p-75f, 0x1.000002p-107f,
            0x1p-107f, 0x1p-149f),
        Sum("SubnormalNegativo", -0x1.004p0f, 0x1p-140f, -0x1p-149f, 0x1p-40f,
            -0x1.008p-140f),
        // El umbral 2^128 - 2^103: exacto, y 2^-88 por debajo (que a 64
        // bits vuelve a él), dan infinito; 2^68 por debajo cabe en 64 bits y
        // da el mayor finito.
        Dif("Umbral", kUmbralA, kUmbralB, 0, 0, kInf),
        Dif("UmbralMenosCasiNada", kUmbralA, kUmbralB, 0x1p20f, 0x1p20f, kInf),
        // 2^63 por debajo es media unidad de 64 bits: empate, infinito;
        // algo más, el mayor finito.
        Dif("UmbralMenosMediaUnidad", kUmbralA, kUmbralB, 0x1p31f, 0x1p32f,
            kInf),
        Dif("UmbralMenosAlgoMas", kUmbralA, kUmbralB, 0x1.000002p31f, 0x1p32f,
            kMaximo),
        Sum("UmbralMenosAlgoMasNegativo", -kUmbralA, kUmbralB, 0x1.000002p31f,
            0x1p32f, -kMaximo),
        Dif("BajoElUmbral", kUmbralA, kUmbralB, 0x1p34f, 0x1p34f, kMaximo),
        Sum("UmbralNegativo", -kUmbralA, kUmbralB, 0, 0, -kInf),
        Dif("ElMayorFinito", kMaximo, 1, 0, 0, kMaximo),
        // Los productos no desbordan: 1e30² - 1e30² = 0, 1e30² + 1e30² = inf.
        Dif("SinDesbordarAntes", 1e30f, 1e30f, 1e30f, 1e30f, 0),
        Sum("DesbordaAlGuardar", 1e30f, 1e30f, 1e30f, 1e30f, kInf),
        Sum("SinDesbordarLaSuma", 1e30f, -1e30f, 1e30f, 1e30f, 0),
        // Ceros con signo, como en IEEE al más cercano: -0 - +0 = -0,
        // -0 + -0 = -0, +0 + -0 = +0, -0 - -0 = +0, x - x = +0, y lo que
        // se pierde por debajo de 2^-149 conserva su signo.
        Dif("CeroNegativo", -0.0f, 0, 0, 0, -0.0f),
        Sum("CerosNegativos", -0.0f, 0, 0, -0.0f, -0.0f),
        Sum("CerosDeSignoDistinto", 0, 0, -0.0f, 0, 0),
        Dif("MenosCeroNegativo", -0.0f, 0, -0.0f, 0, 0),
        Dif("SeAnula", -3, 5, -3, 5, 0), Sum("SeAnulaSuma", -3, 5, 3, 5, 0),
        Dif("SeDesvaneceNegativo", -0x1p-100f, 0x1p-100f, 0, 0, -0.0f),
        // Infinitos.
        Dif("Infinito", kInf, 1, 1, 1, kInf),
        Sum("InfinitoNegativo", kInf, -1, 1e30f, 1e30f, -kInf),
        Dif("InfinitoMenosMenosInfinito", kInf, 1, -kInf, 1, kInf),
        Sum("InfinitosDelMismoSigno", kInf, 1, kInf, 1, kInf),
        // Operaciones no válidas y NaN: NaN, del signo que dé la máquina.
        DifNan("InfinitoMenosInfinito", kInf, 1, kInf, 1, kNan),
        DifNan("CeroPorInfinito", 0, kInf, 1, 1, kNan),
        DifNan("NanSenalizador", FloatDeBits(0x7f800001u), 1,
               FloatDeBits(0xffc00005u), 1, kNan),
        DifNan("NanDelSegundoProducto", 1, 1, 1, FloatDeBits(0x7fc01234u),
               kNan),
        DifNan("NoValidoConNan", kInf, 0, FloatDeBits(0x7fc00042u), 1, kNan)),
    [](const ::testing::TestParamInfo<Caso>& caso) {
      return std::string(caso.param.nombre);
    });

// Cada punto medio entre dos subnormales M = (2m + 1)·2^-150, en cada binada
// 2^E ≤ M < 2^(E+1) el menor y el mayor, con algo más o algo menos que media
// unidad de 64 bits de M, 2^(E-64), delante o detrás: más allá de ella, al
// float de ese lado, m·2^-149 o (m + 1)·2^-149; justo en ella o más cerca,
// a M, que va al par. La media unidad del float está en un bit distinto de
// la mantisa en cada binada. (El punto medio 2^-150, debajo, va a 0 de
// cualquier modo: su binada de abajo tiene la unidad a la mitad.)
TEST(PuntosMediosSubnormales, CadaBinadaRedondeaHaciaElExceso) {
  for (int E = -150; E <= -127; ++E) {
    const std::uint32_t desde = E == -150 ? 1 : (1u << (E + 150)) + 1;
    const std::uint32_t hasta = (1u << (E + 151)) - 1;
    for (const std::uint32_t impar : {desde, hasta}) {
      const std::uint32_t m = impar / 2;
      const float abajo = std::ldexp(static_cast<float>(m), -149);
      const float arriba = std::ldexp(static_cast<float>(m + 1), -149);
      const float par = m % 2 == 0 ? abajo : arriba;
      // a·b = M, exacto; c·d = veces·2^(E-64).
      const float a = std::ldexp(static_cast<float>(impar), -75), b = 0x1p-75f;
      const float c = 0x1p-107f;
      const struct {
        float veces;
        bool pasa;
      } excesos[] = {{0x1.000002p0f, true}, {1.5f, true}, {1, false}, {0.5f, false}};
      for (const auto& exceso : excesos) {
        const float d = std::ldexp(exceso.veces, E - 64 + 107);
        for (const float signo : {1.0f, -1.0f}) {
          SCOPED_TRACE(::testing::Message()
                       << "M = " << impar << "·2^-150, " << exceso.veces
                       << "·2^(E-64), " << (signo > 0 ? "+M" : "-M"));
          // ±M - c·d y ±M + c·d.
          const float menos = signo > 0 ? (exceso.pasa ? abajo : par)
                                        : -(exceso.pasa ? arriba : par);
          const float mas = signo > 0 ? (exceso.pasa ? arriba : par)
                                      : -(exceso.pasa ? abajo : par);
          EXPECT_TRUE(MismosBits(DiferenciaDeProductos(signo * a, b, c, d),
                                 BitsDeFloat(menos)));
          EXPECT_TRUE(MismosBits(SumaDeProductos(signo * a, b, c, d),
                                 BitsDeFloat(mas)));
          EXPECT_TRUE(MismosBits(exacto::DiferenciaDeProductos(signo * a, b, c, d),
                                 BitsDeFloat(menos)))
              << "la referencia exacta";
          EXPECT_TRUE(MismosBits(exacto::SumaDeProductos(signo * a, b, c, d),
                                 BitsDeFloat(mas)))
              << "la referencia exacta";
        }
      }
    }
  }
}

// --- Diferencial ---------------------------------------------------------
//
// Cuaternas al azar de cada clase de caso, frente a la x87 (long double o
// __float80, con 64 bits de mantisa) donde la hay y frente a la referencia
// exacta de enteros (ProductoExacto.h) en todas partes.

#if defined(__i386__) || defined(__x86_64__)
#define CMATRIZ_CON_X87 1
#if LDBL_MANT_DIG == 64
using LargoX87 = long double;
#else
__extension__ typedef __float80 LargoX87;
#endif

// La precisión de la x87 a 64 bits y el redondeo al más cercano mientras
// vive; después, la que había. Windows y el propio programa pueden dejarla
// en 53 bits.
class PrecisionDe64Bits {
 public:
  PrecisionDe64Bits() {
    __asm__ volatile("fnstcw %0" : "=m"(antes_) : : "memory");
    const unsigned short ahora =
        static_cast<unsigned short>((antes_ & ~0x0f00u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(ahora) : "memory");
  }
  ~PrecisionDe64Bits() { __asm__ volatile("fldcw %0" : : "m"(antes_) : "memory"); }
  PrecisionDe64Bits(const PrecisionDe64Bits&) = delete;
  PrecisionDe64Bits& operator=(const PrecisionDe64Bits&) = delete;

 private:
  unsigned short antes_;
};

float ReferenciaX87(bool resta, float a, float b, float c, float d) {
  const LargoX87 x = static_cast<LargoX87>(a) * b;
  const LargoX87 y = static_cast<LargoX87>(c) * d;
  return static_cast<float>(resta ? x - y : x + y);
}
#else
#define CMATRIZ_CON_X87 0
#endif

// splitmix64: rápido y con todos los bits útiles.
class Azar {
 public:
  std::uint64_t Siguiente() {
    std::uint64_t z = (estado += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // De 0 a n - 1, sin la lentitud de %.
  std::uint32_t Menor(std::uint32_t n) {
    return static_cast<std::uint32_t>(((Siguiente() >> 32) * n) >> 32);
  }
  int Entre(int desde, int hasta) {
    return desde + static_cast<int>(Menor(static_cast<std::uint32_t>(hasta - desde + 1)));
  }

 private:
  std::uint64_t estado = 20240611;
};

// Un float de cualquier clase: ceros, infinitos, NaN (también
// señalizadores), los extremos, subnormales y normales de toda escala.
float FloatCualquiera(Azar& azar) {
  const std::uint64_t r = azar.Siguiente();
  const std::uint32_t signo = static_cast<std::uint32_t>(r >> 63) << 31;
  const std::uint32_t mantisa = static_cast<std::uint32_t>(r >> 8) & 0x7fffffu;
  switch (r & 15) {
    case 0:
      return FloatDeBits(signo);
    case 1:
      return FloatDeBits(signo | 0x7f800000u);
    case 2:
      return FloatDeBits(signo | 0x7f800000u | (mantisa ? mantisa : 1));
    case 3: {
      const std::uint32_t extremos[] = {0x7f7fffffu, 0x00000001u, 0x00800000u,
                                        0x007fffffu, 0x3f800000u};
      return FloatDeBits(signo | extremos[(r >> 40) % 5]);
    }
    case 4:
    case 5:
      return FloatDeBits(signo | mantisa);
    default: {
      const std::uint32_t exponente =
          1 + static_cast<std::uint32_t>(((r >> 32 & 0xffff) * 254) >> 16);
      return FloatDeBits(signo | (exponente << 23) | mantisa);
    }
  }
}

// x·y de 2^exponente a 2^(exponente + 2), o lo más cerca que dejen los
// float normales y subnormales.
void Factores(Azar& azar, int exponente, float& x, float& y) {
  const float mx = static_cast<float>((1u << 23) | azar.Menor(1u << 23));
  const float my = static_cast<float>((1u << 23) | azar.Menor(1u << 23));
  int ex = -149 + static_cast<int>(azar.Menor(254));
  int ey = exponente - 46 - ex;
  if (ey > 104) {
    ex += ey - 104;
    ey = 104;
  }
  if (ey < -172) {  // más abajo my·2^ey sería 0
    ex -= -172 - ey;
    ey = -172;
  }
  if (ex < -172) ex = -172;
  if (ex > 104) ex = 104;
  x = std::ldexp(mx, ex);
  y = std::ldexp(my, ey);
}

// x·y = m·2^exponente exactamente, repartido entre los dos factores.
void Repartir(float m, int exponente, float& x, float& y) {
  const int mitad = exponente / 2;
  x = std::ldexp(m, mitad);
  y = std::ldexp(1.0f, exponente - mitad);
}

enum Clase {
  kCualquiera,
  kCancelacion,     // cercana y exacta
  kPuntoMedio,      // a·b punto medio de float, c·d de 54 a 200 bits menor
  kEmpateA64,       // a·b punto medio, c·d justo media unidad de 64 bits
  kAcarreoA64,      // justo bajo una potencia de dos: sube y se sale
  kNuevaBinada,     // suma del mismo signo que pasa de binada
  kSubnormal,       // resultados subnormales, con 2^-150
  kUmbral,          // alrededor de 2^128 - 2^103
  kClases
};

const char* const kNombres[kClases] = {
    "cualquiera", "cancelación", "punto medio", "empate a 64 bits",
    "acarreo a 64 bits", "nueva binada", "subnormal", "umbral"};

// Un punto medio entre dos float, producto de a y b: u·v impar de 25 bits
// (o de menos, subnormal) por 2^exponente. Devuelve el exponente E de su bit
// alto, 2^E ≤ |a·b| < 2^(E+1).
int PuntoMedio(Azar& azar, Clase clase, float& a, float& b) {
  std::uint32_t u, v;
  int exponente;  // de la unidad de u·v
  if (clase == kUmbral) {  // 2^128 - 2^103 = 18631·1801·2^103
    u = 18631;
    v = 1801;
    exponente = 103;
  } else if (clase == kSubnormal) {  // u·v impar bajo 2^24, unidad 2^-150
    if (azar.Menor(2) == 0) {
      u = azar.Menor(8) == 0 ? 1 : 1 | azar.Menor(1u << 12);
      v = u == 1 ? 1 : 1 | azar.Menor(1u << 12);
    } else {
      // De cualquier binada subnormal por igual, también las más bajas,
      // donde la media unidad del float está más arriba en la mantisa.
      const int bits = 1 + static_cast<int>(azar.Menor(24));
      u = (1u << (bits - 1)) | azar.Menor(1u << (bits - 1)) | 1;
      v = 1;
    }
    exponente = -150;
  } else {  // u·v impar de 25 bits: un punto medio de cualquier binada
    u = (1u << 12) | 1 | azar.Menor(1u << 12);
    const std::uint32_t desde = ((1u << 24) + u - 1) / u,
                        hasta = ((1u << 25) - 1) / u;
    v = (desde + azar.Menor(hasta - desde + 1)) | 1;
    if (static_cast<std::uint64_t>(u) * v >= (1u << 25)) v -= 2;
    exponente = -150 + static_cast<int>(azar.Menor(254));
  }
  const int eu = exponente / 2;
  a = std::ldexp(static_cast<float>(u), eu);
  b = std::ldexp(static_cast<float>(v), exponente - eu);
  int bits_arriba = 0;
  for (std::uint64_t p = static_cast<std::uint64_t>(u) * v; p > 1; p >>= 1)
    ++bits_arriba;
  return exponente + bits_arriba;
}

// Múltiplos de media unidad de 64 bits alrededor de 1: justo ella (el
// empate), la mitad, el doble y un poco por encima y por debajo.
float CercaDeLaMediaUnidad(Azar& azar) {
  const float veces[] = {1, 0.5f, 2, 0x1.000002p0f, 0x1.fffffep-1f, 1.5f};
  return veces[azar.Menor(6)];
}

// n·2^41 + j = C·D con C y D de 24 bits: con a·b = 1 - (n-1)·2^-24 y
// c·d = (n·2^41 + j)·2^-65, a·b + c·d = 1 + 2^-24 + j·2^-65, el primer punto
// medio sobre 1 más j cuartos de la unidad de 64 bits (j = ±2 es el empate).
// (Factorizaciones halladas aparte.)
struct Factorizacion {
  std::uint32_t n;
  int j;
  std::uint32_t c, d;
};
constexpr Factorizacion kPasanDeBinada[] = {
    {2, 1, 419021, 10496005},   {2, -1, 265531, 16563213},
    {2, -3, 861359, 5105939},   {4, 2, 538733, 16327370},
    {4, -2, 531062, 16563213},  {5, 3, 900659, 12207857},
    {5, -2, 697681, 15759518},  {6, -3, 796593, 16563213},
    {7, 3, 2080411, 7399097},   {9, -2, 3145727, 6291458},
    {18, -1, 6291455, 6291457}, {32, 1, 8384513, 8392705},
    {32, -1, 8388607, 8388609}, {40, 2, 5396051, 16300982}};

// Una cuaterna de la clase dada; el caso interesante es a·b + c·d.
void Generar(Azar& azar, Clase clase, float& a, float& b, float& c, float& d) {
  switch (clase) {
    case kCualquiera:
      a = FloatCualquiera(azar);
      b = FloatCualquiera(azar);
      c = FloatCualquiera(azar);
      d = FloatCualquiera(azar);
      return;
    case kCancelacion:
      // c y d son -a y b con los bits bajos cambiados, o sin cambiar.
      a = FloatCualquiera(azar);
      b = FloatCualquiera(azar);
      if (azar.Menor(4) == 0) {
        c = -a;
        d = b;
      } else {
        c = -FloatDeBits(BitsDeFloat(a) ^ azar.Menor(256));
        d = FloatDeBits(BitsDeFloat(b) ^ azar.Menor(256));
      }
      return;
    case kPuntoMedio:
    case kSubnormal:
    case kUmbral: {
      if (clase == kSubnormal && azar.Menor(2) == 0) {
        // Dos productos de la zona subnormal, que se suman o se anulan.
        Factores(azar, azar.Entre(-175, -120), a, b);
        Factores(azar, azar.Entre(-175, -120), c, d);
        if (azar.Menor(2)) c = -c;
        return;
      }
      const int e = PuntoMedio(azar, clase, a, b);
      Factores(azar, e - 56 - static_cast<int>(azar.Menor(145)), c, d);
      return;
    }
    case kEmpateA64: {
      const Clase donde = azar.Menor(4) == 0 ? kSubnormal : kPuntoMedio;
      const int e = PuntoMedio(azar, donde, a, b);
      Repartir(CercaDeLaMediaUnidad(azar), e - 64, c, d);
      return;
    }
    case kAcarreoA64: {
      // 2^k menos alrededor de media unidad de 64 bits por debajo,
      // 2^(k-65), también en 2^-150, 2^-149, 2^-126 y 2^128.
      const int bordes[] = {-150, -149, -126, 128};
      const int k = azar.Menor(2) ? bordes[azar.Menor(4)] : azar.Entre(-150, 128);
      Repartir(1, k, a, b);
      // Hasta una unidad entera (4 medias de 2^(k-66)): ya sin acarreo.
      const float veces[] = {1, 1.5f, 2, 0x1.000002p1f, 0x1.fffffep0f, 3, 4};
      Repartir(-veces[azar.Menor(7)] * 0.5f, k - 65, c, d);
      return;
    }
    case kNuevaBinada: {
      const Factorizacion& f =
          kPasanDeBinada[azar.Menor(sizeof kPasanDeBinada / sizeof kPasanDeBinada[0])];
      // A 2^k y en un punto medio 2^k + (2t + 1)·2^(k-24) cualquiera que
      // dejen n y la factorización.
      const int k = azar.Entre(-100, 127);
      const std::uint32_t t = f.n >= 2 ? azar.Menor((f.n - 2) / 2 + 1) : 0;
      Repartir(static_cast<float>((1u << 24) - (f.n - 2 * t - 1)), k - 24, a, b);
      c = std::ldexp(static_cast<float>(f.c), (k - 65) / 2);
      d = std::ldexp(static_cast<float>(f.d), k - 65 - (k - 65) / 2);
      return;
    }
    case kClases:
      break;
  }
}

bool EsNanF(float x) { return EsNan(BitsDeFloat(x)); }

bool Coinciden(float obtenido, float referencia) {
  if (EsNanF(referencia)) return EsNanF(obtenido);
  return BitsDeFloat(obtenido) == BitsDeFloat(referencia);
}

long long Cantidad() {
  const char* texto = std::getenv("CMATRIZ_PRODUCTOS");
  return texto ? std::atoll(texto) : 100000000;
}

// Donde está la x87 es la referencia de cada caso, y la exacta, más lenta,
// la de uno de cada kCadaExacto; en las demás máquinas, la exacta siempre.
constexpr long long kCadaExacto = CMATRIZ_CON_X87 ? 32 : 1;

TEST(Diferencial, IgualQueLaPrecisionExtendida) {
#if CMATRIZ_CON_X87
  const PrecisionDe64Bits precision;
#endif
  Azar azar;
  const long long cantidad = Cantidad();
  long long casos[kClases] = {}, fallos[kClases] = {};
  long long exactos = 0, mostrados = 0;
  for (long long i = 0; i < cantidad; ++i) {
    // La mitad al azar puro; la otra mitad, por igual entre las clases
    // construidas.
    const Clase clase = azar.Menor(2) == 0
                            ? (azar.Menor(2) ? kCualquiera : kCancelacion)
                            : static_cast<Clase>(kPuntoMedio + azar.Menor(kClases - kPuntoMedio));
    float a, b, c, d;
    Generar(azar, clase, a, b, c, d);
    // Cualquier signo del total; la suma interesante va a la resta si c
    // cambia de signo. Cada cuaterna como diferencia y como suma, la suma
    // con los productos al revés, para que el mayor también vaya segundo.
    if (azar.Menor(2)) {
      a = -a;
      c = -c;
    }
    if (azar.Menor(2)) c = -c;
    ++casos[clase];
    const float dif = DiferenciaDeProductos(a, b, c, d);
    const float sum = SumaDeProductos(c, d, a, b);
    bool bien = true;
#if CMATRIZ_CON_X87
    bien = Coinciden(dif, ReferenciaX87(true, a, b, c, d)) &&
           Coinciden(sum, ReferenciaX87(false, c, d, a, b));
#endif
    if (i % kCadaExacto == 0) {
      ++exactos;
      bien = bien && Coinciden(dif, exacto::DiferenciaDeProductos(a, b, c, d)) &&
             Coinciden(sum, exacto::SumaDeProductos(c, d, a, b));
    }
    if (!bien) {
      ++fallos[clase];
      if (++mostrados <= 10)
        ADD_FAILURE() << kNombres[clase] << std::hexfloat << ": a=" << a
                      << " b=" << b << " c=" << c << " d=" << d << ": "
                      << dif << " y " << sum << " en vez de "
                      << exacto::DiferenciaDeProductos(a, b, c, d) << " y "
                      << exacto::SumaDeProductos(c, d, a, b);
    }
  }
  for (int k = 0; k < kClases; ++k) {
    EXPECT_EQ(fallos[k], 0) << kNombres[k] << ": de " << casos[k];
    // Cada clase construida sale en uno de cada 12 casos.
    if (cantidad >= 10000) {
      EXPECT_GT(casos[k], cantidad / 40) << kNombres[k];
    }
  }
  std::printf("%lld casos, %lld también frente a la referencia exacta\n",
              cantidad, exactos);
}

}  // namespace
