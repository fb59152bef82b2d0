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

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMaximo = 0x1.fffffep127f;
constexpr std::uint32_t kNanPorDefecto = 0xffc00000u;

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

TEST_P(Componente, DaLosBitsDeLaAritmeticaExtendida) {
  const Caso& caso = GetParam();
  const float obtenido =
      caso.resta ? DiferenciaDeProductos(caso.a, caso.b, caso.c, caso.d)
                 : SumaDeProductos(caso.a, caso.b, caso.c, caso.d);
  EXPECT_EQ(BitsDeFloat(obtenido), caso.esperado)
      << std::hexfloat << obtenido << " en vez de "
      << FloatDeBits(caso.esperado);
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
        Sum("SubnormalNegativo", -0x1.004p0f, 0x1p-140f, -0x1p-149f, 0x1p-40f,
            -0x1.008p-140f),
        // El umbral 2^128 - 2^103: exacto, y 2^-88 por debajo (que a 64
        // bits vuelve a él), dan infinito; 2^68 por debajo cabe en 64 bits y
        // da el mayor finito.
        Dif("Umbral", kUmbralA, kUmbralB, 0, 0, kInf),
        Dif("UmbralMenosCasiNada", kUmbralA, kUmbralB, 0x1p20f, 0x1p20f, kInf),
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
        // Operaciones no válidas: el NaN por defecto de x86, negativo.
        DifNan("InfinitoMenosInfinito", kInf, 1, kInf, 1, kNanPorDefecto),
        DifNan("CeroPorInfinito", 0, kInf, 1, 1, kNanPorDefecto),
        // Con NaN: el primero de cada operación, silenciado, en el orden
        // a·b, c·d, resta; el signo del NaN no cambia al restarlo.
        DifNan("NanSenalizador", FloatDeBits(0x7f800001u), 1,
               FloatDeBits(0xffc00005u), 1, 0x7fc00001u),
        DifNan("NanDelSegundoProducto", 1, 1, 1, FloatDeBits(0x7fc01234u),
               0x7fc01234u),
        DifNan("NanDelSegundoFactor", 2, FloatDeBits(0xff800007u), 1,
               FloatDeBits(0x7fc00009u), 0xffc00007u),
        DifNan("NoValidoAntesQueNan", kInf, 0, FloatDeBits(0x7fc00042u), 1,
               kNanPorDefecto)),
    [](const ::testing::TestParamInfo<Caso>& info) {
      return std::string(info.param.nombre);
    });

TEST(UnificarNan, ElDeX86EnTodasLasMaquinas) {
  const float nan_x = FloatDeBits(0xff812345u),
              nan_y = FloatDeBits(0x7fc00077u);
  EXPECT_EQ(BitsDeFloat(UnificarNan(kInf + -kInf, kInf, -kInf)),
            kNanPorDefecto);
  EXPECT_EQ(BitsDeFloat(UnificarNan(nan_x + nan_y, nan_x, nan_y)), 0xffc12345u);
  EXPECT_EQ(BitsDeFloat(UnificarNan(nan_y - nan_x, nan_y, nan_x)), 0x7fc00077u);
  EXPECT_EQ(BitsDeFloat(UnificarNan(1 - nan_x, 1, nan_x)), 0xffc12345u);
  EXPECT_EQ(BitsDeFloat(UnificarNan(-0.0f, kInf, 1)), BitsDeFloat(-0.0f));
  EXPECT_EQ(BitsDeFloat(UnificarNan(kInf, kInf, 1)), BitsDeFloat(kInf));
}

// --- Diferencial frente al long double de la x87 -------------------------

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

// a·b es un punto medio entre dos float (ordinario, subnormal o de la
// última binada, con el umbral mismo) y c·d es de 54 a 200 bits menor.
void ConPuntoMedio(Azar& azar, float& a, float& b, float& c, float& d) {
  std::uint32_t u, v;
  int exponente;  // de la unidad de u·v
  switch (azar.Menor(4)) {
    case 0: {  // el umbral 2^128 - 2^103
      u = 18631;
      v = 1801;
      exponente = 103;
      break;
    }
    case 1: {  // subnormal: u·v impar por debajo de 2^24, unidad 2^-150
      u = 1 | azar.Menor(1u << 12);
      v = 1 | azar.Menor(1u << 12);
      exponente = -150;
      break;
    }
    default: {  // u·v impar de 25 bits: un punto medio de cualquier binada
      u = (1u << 12) | 1 | azar.Menor(1u << 12);
      const std::uint32_t desde = ((1u << 24) + u - 1) / u,
                          hasta = ((1u << 25) - 1) / u;
      v = (desde + azar.Menor(hasta - desde + 1)) | 1;
      if (static_cast<std::uint64_t>(u) * v >= (1u << 25)) v -= 2;
      exponente = -150 + static_cast<int>(azar.Menor(254));
      break;
    }
  }
  const int eu = exponente / 2;
  a = std::ldexp(static_cast<float>(u), eu);
  b = std::ldexp(static_cast<float>(v), exponente - eu);
  if (azar.Menor(2)) a = -a;
  int bits_arriba = 0;
  for (std::uint64_t p = static_cast<std::uint64_t>(u) * v; p > 1; p >>= 1)
    ++bits_arriba;
  Factores(azar,
           exponente + bits_arriba - 56 - static_cast<int>(azar.Menor(145)), c,
           d);
  if (azar.Menor(2)) c = -c;
}

float Referencia(bool resta, float a, float b, float c, float d) {
  const long double x = static_cast<long double>(a) * b;
  const long double y = static_cast<long double>(c) * d;
  return static_cast<float>(resta ? x - y : x + y);
}

bool Coinciden(float obtenido, float referencia, bool hay_nan) {
  const std::uint32_t o = BitsDeFloat(obtenido), r = BitsDeFloat(referencia);
  if (!EsNan(r)) return o == r;
  return EsNan(o) && (hay_nan || (o >> 31) == (r >> 31));
}

long long Cantidad() {
  const char* texto = std::getenv("CMATRIZ_PRODUCTOS");
  return texto ? std::atoll(texto) : 100000000;
}

TEST(Diferencial, IgualQueElLongDoubleDeLaX87) {
  if (LDBL_MANT_DIG != 64)
    GTEST_SKIP() << "el long double de aquí no es el de la x87";
  Azar azar;
  const long long cantidad = Cantidad();
  long long fallos = 0;
  for (long long i = 0; i < cantidad; ++i) {
    float a, b, c, d;
    const std::uint32_t forma = azar.Menor(8);
    if (forma < 4) {
      a = FloatCualquiera(azar);
      b = FloatCualquiera(azar);
      c = FloatCualquiera(azar);
      d = FloatCualquiera(azar);
    } else if (forma < 6) {
      // Casi se anulan: c y d son a y b con los bits bajos cambiados, en
      // la real (a·b - c·d); con c negativo, en la imaginaria.
      a = FloatCualquiera(azar);
      b = FloatCualquiera(azar);
      c = FloatDeBits(BitsDeFloat(a) ^ azar.Menor(256));
      d = FloatDeBits(BitsDeFloat(b) ^ azar.Menor(256));
      if (forma == 5) c = -c;
    } else {
      ConPuntoMedio(azar, a, b, c, d);
    }
    // Cada cuaterna como diferencia y como suma; la suma con los productos
    // al revés, para que el punto medio también vaya segundo.
    const bool hay_nan =
        std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
    const float dif = DiferenciaDeProductos(a, b, c, d);
    const float sum = SumaDeProductos(c, d, a, b);
    const bool bien = Coinciden(dif, Referencia(true, a, b, c, d), hay_nan) &&
                      Coinciden(sum, Referencia(false, c, d, a, b), hay_nan);
    if (!bien && ++fallos <= 10) {
      ADD_FAILURE() << std::hexfloat << "a=" << a << " b=" << b << " c=" << c
                    << " d=" << d << ": " << dif << " y " << sum
                    << " en vez de " << Referencia(true, a, b, c, d) << " y "
                    << Referencia(false, c, d, a, b);
    }
  }
  EXPECT_EQ(fallos, 0) << "de " << cantidad;
}

}  // namespace
