// El producto complejo y el producto de matrices de 2×2, frente al mismo
// cálculo escrito a mano sobre float.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "CMatriz.h"
#include "Complejo.h"

namespace {

// Times complex and 2×2 matrix products, each through the classes and again as plain arithmetic on
// floats, so the gap between the two rates shows what the classes cost. Inputs are built before
// the timed loops, and each result is handed to the benchmark library so the compiler cannot drop
// the work.
constexpr int kParejas = 1024;

// The fixed seed repeats the same sequence on each call, so both complex benchmarks multiply
// identical operands.
std::vector<float> Azar(int n) {
  std::mt19937 azar(3);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (float& x : v) x = std::uniform_real_distribution<float>(-10, 10)(azar);
  return v;
}

void ProductoComplejo(benchmark::State& estado) {
  const std::vector<float> v = Azar(4 * kParejas);
  std::vector<CComplejo> a, b;
  for (std::size_t i = 0; i < kParejas; ++i) {
    a.emplace_back(v[4 * i], v[4 * i + 1]);
    b.emplace_back(v[4 * i + 2], v[4 * i + 3]);
  }
  for (auto _ : estado) {
    for (std::size_t i = 0; i < kParejas; ++i) {
      CComplejo p = a[i] * b[i];
      benchmark::DoNotOptimize(p);
    }
  }
  // One item is one complex product, which makes this rate comparable with the float version.
  estado.SetItemsProcessed(estado.iterations() * kParejas);
}
BENCHMARK(ProductoComplejo);

// El mismo producto en float, sin la precisión extendida.
void ProductoEnFloat(benchmark::State& estado) {
  const std::vector<float> v = Azar(4 * kParejas);
  for (auto _ : estado) {
    for (std::size_t i = 0; i < kParejas; ++i) {
      const float a = v[4 * i], b = v[4 * i + 1], c = v[4 * i + 2],
                  d = v[4 * i + 3];
      float re = a * c - b * d, im = a * d + b * c;
      benchmark::DoNotOptimize(re);
      benchmark::DoNotOptimize(im);
    }
  }
  estado.SetItemsProcessed(estado.iterations() * kParejas);
}
BENCHMARK(ProductoEnFloat);

void ProductoCMatriz(benchmark::State& estado) {
  // C must be 2×2 like the product, or the assignment would print a notice instead of copying.
  CMatriz A(2, 2), B(2, 2), C(2, 2);
  for (auto _ : estado) {
    C = A * B;
    benchmark::DoNotOptimize(&C);
    benchmark::ClobberMemory();
  }
  estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(ProductoCMatriz);

// Lo mismo en un arreglo fijo: sin reservas de memoria ni copias.
void ProductoEnArreglo(benchmark::State& estado) {
  const std::vector<float> v = Azar(16);
  float c[8];
  for (auto _ : estado) {
    for (std::size_t i = 0; i < 2; ++i)
      for (std::size_t j = 0; j < 2; ++j) {
        long double re = 0, im = 0;
        for (std::size_t k = 0; k < 2; ++k) {
          // The left matrix fills v[0..7] and the right v[8..15], as real and imaginary pairs by
          // rows: i=1, j=0, k=1 reads v[6], v[7] and v[12], v[13].
          const long double a = v[4 * i + 2 * k], b = v[4 * i + 2 * k + 1];
          const long double x = v[8 + 4 * k + 2 * j], y = v[8 + 4 * k + 2 * j + 1];
          // Rounding each product and partial sum to float mirrors the steps of
          // CMatriz::operator*.
          re = static_cast<float>(re + static_cast<float>(a * x - b * y));
          im = static_cast<float>(im + static_cast<float>(a * y + b * x));
        }
        c[4 * i + 2 * j] = static_cast<float>(re);
        c[4 * i + 2 * j + 1] = static_cast<float>(im);
      }
    benchmark::DoNotOptimize(c);
    benchmark::ClobberMemory();
  }
  estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(ProductoEnArreglo);

}  // namespace

BENCHMARK_MAIN();
