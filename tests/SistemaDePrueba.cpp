#include "SistemaDePrueba.h"

#include <algorithm>
#include <cerrno>
#include <utility>

SistemaDePrueba::SistemaDePrueba(std::string entrada, std::size_t trozo)
    : entrada_(std::move(entrada)), trozo_(trozo) {}

void SistemaDePrueba::ResponderALeer(const std::vector<int>& respuestas) {
  respuestasALeer_.insert(respuestasALeer_.end(), respuestas.begin(), respuestas.end());
}

void SistemaDePrueba::ResponderAEscribir(const std::vector<int>& respuestas) {
  respuestasAEscribir_.insert(respuestasAEscribir_.end(), respuestas.begin(),
                              respuestas.end());
}

std::string SistemaDePrueba::Todo(Suceso::Tipo tipo) const {
  std::string texto;
  for (const Suceso& s : sucesos_)
    if (s.tipo == tipo) texto += s.texto;
  return texto;
}

int SistemaDePrueba::Teclas() const {
  return static_cast<int>(std::count_if(sucesos_.begin(), sucesos_.end(),
                                        [](const Suceso& s) { return s.tipo == Suceso::Tecla; }));
}

// splitmix64, el generador de Vigna: pequeño y con buenos bits bajos.
std::uint64_t SistemaDePrueba::Azar() {
  std::uint64_t z = (azar_ += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

int SistemaDePrueba::FalloAlAzar() {
  if (azar_ == 0) return 0;
  switch (Azar() % 8) {
    case 0: return EINTR;
    case 1: return EAGAIN;
    default: return 0;
  }
}

int SistemaDePrueba::Leer(char* destino, int cuantos) {
  // Taken before anything can fail, so a first read that ends in an error counts too.
  if (lecturas_++ == 0) salidaAlLeer_ = Salida();
  std::size_t tope = std::min(static_cast<std::size_t>(cuantos), trozo_);
  if (!respuestasALeer_.empty()) {
    const int r = respuestasALeer_.front();
    respuestasALeer_.pop_front();
    if (r == 0) return 0;
    if (r < 0) {
      errno = -r;
      return -1;
    }
    // A positive response only lowers the limit: with the input used up, it is spent and the end
    // is reported as usual.
    tope = std::min(tope, static_cast<std::size_t>(r));
  } else if (const int fallo = FalloAlAzar()) {
    errno = fallo;
    return -1;
  }
  const std::size_t quedan = entrada_.size() - siguiente_;
  if (quedan == 0) {
    if (errorAlFinal_ == 0) return 0;
    errorEntregado_ = true;
    errno = errorAlFinal_;
    return -1;
  }
  // Al azar, la mitad de las veces un trozo pequeño, para que los números y
  // las líneas queden partidos por cualquier sitio.
  if (azar_ != 0) {
    const std::uint64_t r = Azar();
    // The low bit of r picks the range, the rest the size: r = 21 gives 1 + 10 % 8 = 3 bytes; r =
    // 20 with tope 100 gives 1 + 10 % 100 = 11.
    tope = std::min(tope, static_cast<std::size_t>(1 + (r >> 1) % ((r & 1) ? 8 : tope)));
  }
  const std::size_t n = entrada_.copy(destino, std::min(tope, quedan), siguiente_);
  siguiente_ += n;
  return static_cast<int>(n);
}

bool SistemaDePrueba::EsperarEntrada() {
  ++esperasDeEntrada_;
  if (errorDeEspera_ != 0) {
    errno = errorDeEspera_;
    return false;
  }
  // Tras la espera los datos "llegan": la lectura siguiente decide.
  return true;
}

int SistemaDePrueba::Escribir(Consola::Canal canal, const char* datos, int cuantos) {
  // Queued responses and errorDeSalida_ affect only the output; the error channel can fail only at
  // random.
  const bool salida = canal == Consola::Canal::Salida;
  int n = cuantos;
  if (salida && !respuestasAEscribir_.empty()) {
    const int r = respuestasAEscribir_.front();
    respuestasAEscribir_.pop_front();
    if (r < 0) {
      errno = -r;
      return -1;
    }
    n = std::min(n, r);
    if (n == 0) return 0;
  } else if (salida && errorDeSalida_ != 0) {
    errno = errorDeSalida_;
    return -1;
  } else if (const int fallo = FalloAlAzar()) {
    errno = fallo;
    return -1;
  } else if (azar_ != 0) {
    // Between 1 and cuantos, so a random short write still makes progress.
    n = static_cast<int>(1 + Azar() % static_cast<std::uint64_t>(cuantos));
  }
  // Only the n accepted bytes are logged, so resending the rest does not duplicate text.
  sucesos_.push_back({salida ? Suceso::Salida : Suceso::Errores,
                      std::string(datos, static_cast<std::size_t>(n))});
  return n;
}

bool SistemaDePrueba::EsperarSalida(Consola::Canal) {
  ++esperasDeSalida_;
  if (errorDeEspera_ != 0) {
    errno = errorDeEspera_;
    return false;
  }
  return true;
}

void SistemaDePrueba::EsperarTecla() { sucesos_.push_back({Suceso::Tecla, ""}); }

std::uint64_t Huella(const std::string& texto) {
  std::uint64_t h = 0xcbf29ce484222325u;
  // Without the cast, a byte such as 0xc3 would be negative where char is signed, and would also
  // flip the high bits of h.
  for (char c : texto) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return h;
}
