#include "PlataformaDeFuzz.h"

#include <cerrno>
#include <cstring>

#include "Consola.h"
#include "Plataforma.h"

namespace {

std::string entrada;
std::size_t entregados = 0;
std::uint64_t estado = 0;  // 0: de una vez
bool errorAlFinal = false;
bool errorEntregado = false;
std::string salida;
std::string errores;

// splitmix64, el generador de Vigna: pequeño y con buenos bits bajos.
std::uint64_t Siguiente() {
  std::uint64_t z = (estado += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// Un trozo de 1 a `cuantos` bytes: la mitad de las veces pequeño, para que
// los números y las líneas queden partidos por cualquier sitio.
int Trozo(int cuantos) {
  const std::uint64_t r = Siguiente();
  const std::uint64_t tope = (r & 1) ? 8 : static_cast<std::uint64_t>(cuantos);
  const std::uint64_t n = 1 + (r >> 1) % tope;
  return static_cast<int>(n < static_cast<std::uint64_t>(cuantos) ? n : cuantos);
}

// Una de cada ocho llamadas, interrumpida con EINTR, y si `otro` no es 0,
// otra de cada ocho con ese error.
bool Interrumpir(int otro) {
  if (estado == 0) return false;
  const std::uint64_t r = Siguiente() % 8;
  if (r == 0) {
    errno = EINTR;
    return true;
  }
  if (r == 1 && otro != 0) {
    errno = otro;
    return true;
  }
  return false;
}

}  // namespace

namespace Fuzz {

void Preparar(const std::string& datos, std::uint64_t reparto, bool error) {
  entrada = datos;
  entregados = 0;
  estado = reparto;
  errorAlFinal = error;
  errorEntregado = false;
  salida.clear();
  errores.clear();
}

std::size_t Entregados() { return entregados; }
bool ErrorEntregado() { return errorEntregado; }
const std::string& Salida() { return salida; }
const std::string& Errores() { return errores; }

std::uint64_t Huella(const std::string& datos) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : datos) h = (h ^ c) * 0x100000001b3u;
  return h;
}

}  // namespace Fuzz

namespace Consola {

namespace Plataforma {

void PrepararSalida() {}

int LeerEntrada(char* destino, int cuantos) {
  if (Interrumpir(EAGAIN)) return -1;
  const std::size_t quedan = entrada.size() - entregados;
  if (quedan == 0) {
    if (!errorAlFinal) return 0;
    errorEntregado = true;
    errno = EIO;
    return -1;
  }
  int n = quedan < static_cast<std::size_t>(cuantos) ? static_cast<int>(quedan) : cuantos;
  if (estado != 0) n = Trozo(n);
  std::memcpy(destino, entrada.data() + entregados, static_cast<std::size_t>(n));
  entregados += static_cast<std::size_t>(n);
  return n;
}

// Tras un EAGAIN, los datos "llegan": la lectura siguiente decide.
bool EsperarEntrada() { return true; }

int Escribir(int descriptor, const char* datos, int cuantos) {
  if (Interrumpir(0)) return -1;
  const int n = estado != 0 ? Trozo(cuantos) : cuantos;
  (descriptor == 2 ? errores : salida).append(datos, static_cast<std::size_t>(n));
  return n;
}

}  // namespace Plataforma

// La pausa no espera, sea cual sea la entrada del proceso.
void Pausa() {
  SalidaCorrecta();
  Escribir("Presione una tecla para continuar . . . ");
  NuevaLinea();
}

}  // namespace Consola
