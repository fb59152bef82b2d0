// Lectura y escritura de números: el lector del diálogo, por la consola del
// programa sobre un texto en memoria, frente a from_chars sobre el mismo
// texto y frente a istream >> float; la forma de texto frente a
// snprintf("%g").
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Captura.h"
#include "Numero.h"

namespace {

constexpr int kNumeros = 4096;

// Números como los que teclea alguien: de una a ocho cifras, con signo,
// punto y exponente a veces.
std::string TextoDeNumeros() {
  std::mt19937 azar(5);
  std::string texto;
  for (int i = 0; i < kNumeros; ++i) {
    if (azar() % 4 == 0) texto += '-';
    texto += std::to_string(azar() % 100000);
    if (azar() % 2) texto += "." + std::to_string(azar() % 1000);
    if (azar() % 8 == 0) texto += "e-" + std::to_string(azar() % 20);
    texto += (azar() % 3 == 0) ? '\n' : ' ';
  }
  return texto;
}

const std::string& Texto() {
  static const std::string texto = TextoDeNumeros();
  return texto;
}

void LeerNumeroDeFlujo(benchmark::State& estado) {
  for (auto _ : estado) {
    ConsolaDePrueba consola(Texto());
    float v = 0;
    for (int i = 0; i < kNumeros; ++i) {
      LeerNumero(consola.Flujos(), v);
      benchmark::DoNotOptimize(v);
    }
  }
  estado.SetItemsProcessed(estado.iterations() * kNumeros);
}
BENCHMARK(LeerNumeroDeFlujo);

// El mismo trabajo sin flujo: saltar blancos y convertir con from_chars a
// double y después a float, como manda el diálogo.
void FromCharsEnMemoria(benchmark::State& estado) {
  const std::string& texto = Texto();
  for (auto _ : estado) {
    const char* p = texto.data();
    const char* const fin = p + texto.size();
    for (int i = 0; i < kNumeros; ++i) {
      while (*p == ' ' || *p == '\n') ++p;
      double d = 0;
      p = std::from_chars(p, fin, d).ptr;
      benchmark::DoNotOptimize(static_cast<float>(d));
    }
  }
  estado.SetItemsProcessed(estado.iterations() * kNumeros);
}
BENCHMARK(FromCharsEnMemoria);

void IstreamFloat(benchmark::State& estado) {
  for (auto _ : estado) {
    std::istringstream in(Texto());
    float v = 0;
    for (int i = 0; i < kNumeros; ++i) {
      in >> v;
      benchmark::DoNotOptimize(v);
    }
  }
  estado.SetItemsProcessed(estado.iterations() * kNumeros);
}
BENCHMARK(IstreamFloat);

std::vector<float> Valores() {
  std::mt19937 azar(9);
  std::vector<float> v(kNumeros);
  for (float& x : v)
    x = std::uniform_real_distribution<float>(-1e6f, 1e6f)(azar) /
        static_cast<float>(1u << (azar() % 24));
  return v;
}

// FormatoNumero con los valores que dé `valores`, en un búfer.
void Formato(benchmark::State& estado, std::vector<float> (*valores)()) {
  const std::vector<float> v = valores();
  static char salida[1 << 16];
  for (auto _ : estado) {
    char* p = salida;
    for (float x : v) p = FormatoNumero(p, x);
    benchmark::ClobberMemory();
  }
  estado.SetItemsProcessed(estado.iterations() * kNumeros);
}

// Enteros pequeños, como los que da el diálogo con números tecleados: de
// -99 a 99, con ceros.
std::vector<float> Enteros() {
  std::mt19937 azar(11);
  std::vector<float> v(kNumeros);
  for (float& x : v) x = static_cast<float>(static_cast<int>(azar() % 199) - 99);
  return v;
}

void FormatoNumeroEnBufer(benchmark::State& estado) { Formato(estado, Valores); }
BENCHMARK(FormatoNumeroEnBufer);

void FormatoNumeroDeEnteros(benchmark::State& estado) { Formato(estado, Enteros); }
BENCHMARK(FormatoNumeroDeEnteros);

void SnprintfG(benchmark::State& estado) {
  const std::vector<float> valores = Valores();
  static char salida[1 << 16];
  for (auto _ : estado) {
    char* p = salida;
    for (float x : valores)
      p += std::snprintf(p, 32, "%g", static_cast<double>(x));
    benchmark::ClobberMemory();
  }
  estado.SetItemsProcessed(estado.iterations() * kNumeros);
}
BENCHMARK(SnprintfG);

}  // namespace
