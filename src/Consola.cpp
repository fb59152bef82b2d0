#include "Consola.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "Plataforma.h"

namespace Consola {

namespace {

// Escribe todo: una escritura interrumpida por una señal se repite, y tras
// una escritura corta se sigue con lo que falta.
bool EscribirTodo(int descriptor, const char* datos, std::size_t cuantos) {
  while (cuantos > 0) {
    const int n = Plataforma::Escribir(descriptor, datos, static_cast<int>(cuantos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    datos += n;
    cuantos -= static_cast<std::size_t>(n);
  }
  return true;
}

// Nombres propios, en castellano, de los errores de lectura más corrientes:
// el texto de strerror depende del sistema y de su idioma. Sin tildes, como
// todos los textos del programa: la consola de Windows no escribe UTF-8.
const char* NombreDeError(int error) {
  switch (error) {
    case EISDIR: return "es un directorio (EISDIR)";
    case EIO: return "error de entrada/salida (EIO)";
    case EINVAL: return "argumento incorrecto (EINVAL)";
    case ENXIO: return "dispositivo inexistente (ENXIO)";
    case EACCES: return "permiso denegado (EACCES)";
    case ENOMEM: return "memoria insuficiente (ENOMEM)";
    case EAGAIN: return "recurso no disponible por ahora (EAGAIN)";
#ifdef ETIMEDOUT
    case ETIMEDOUT: return "tiempo agotado (ETIMEDOUT)";
#endif
    default: return nullptr;
  }
}

}  // namespace

Flujos::Flujos()
    : anteriorEntrada_(std::cin.rdbuf(this)),
      anteriorSalida_(std::cout.rdbuf(this)) {
  setp(salida_, salida_ + sizeof salida_);
  Plataforma::PrepararSalida();
}

Flujos::~Flujos() {
  Vaciar();
  std::cout.rdbuf(anteriorSalida_);
  std::cin.rdbuf(anteriorEntrada_);
}

Flujos::int_type Flujos::underflow() {
  // Un terminal, a diferencia de un fichero, responde a una lectura tras el
  // fin esperando otra línea: una vez visto el fin no se vuelve a leer. Sin
  // salida nadie ve las preguntas: tampoco se espera su respuesta.
  if (terminada_ || perdida_) return traits_type::eof();
  for (;;) {
    // En un terminal cada lectura trae una línea; de un tubo o un fichero,
    // lo que haya, sin esperar a llenar el búfer.
    const int n = Plataforma::LeerEntrada(bufer_, static_cast<int>(sizeof bufer_));
    if (n > 0) {
      setg(bufer_, bufer_, bufer_ + n);
      return traits_type::to_int_type(bufer_[0]);
    }
    // Sin entrada estándar (un descriptor 0 cerrado), como con una vacía.
    if (n == 0 || errno == EBADF) break;
    if (errno == EINTR) continue;
    // Una entrada sin espera (O_NONBLOCK, como la dejan algunos procesos
    // padre) que aún no tiene datos: se espera a que los tenga.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && Plataforma::EsperarEntrada())
      continue;
    // Un error no es el fin de la entrada: se recuerda para decirlo.
    errorDeLectura_ = errno != 0 ? errno : EIO;
    break;
  }
  terminada_ = true;
  return traits_type::eof();
}

// El texto se junta en salida_ y cada vaciado (std::endl, std::flush, la
// lectura siguiente) lo escribe en el descriptor de una vez. Perdida la
// salida, lo que siga se descarta.
bool Flujos::Vaciar() {
  const std::size_t cuantos = static_cast<std::size_t>(pptr() - pbase());
  setp(salida_, salida_ + sizeof salida_);
  if (!perdida_ && !EscribirTodo(1, salida_, cuantos)) perdida_ = true;
  return !perdida_;
}

Flujos::int_type Flujos::overflow(int_type c) {
  if (!Vaciar()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// El texto se copia al búfer: de una vez si cabe, que es lo corriente; si
// no, por tramos, vaciándolo cada vez que se llena.
std::streamsize Flujos::xsputn(const char* datos, std::streamsize n) {
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), datos, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  std::streamsize copiados = 0;
  while (copiados < n) {
    if (pptr() == epptr() && !Vaciar()) break;
    const std::streamsize tramo = std::min<std::streamsize>(epptr() - pptr(), n - copiados);
    std::memcpy(pptr(), datos + copiados, static_cast<std::size_t>(tramo));
    pbump(static_cast<int>(tramo));
    copiados += tramo;
  }
  return copiados;
}

int Flujos::sync() { return Vaciar() ? 0 : -1; }

void Escribir(const char* texto, std::size_t cuantos) {
  if (!std::cout.good()) return;
  const std::streamsize n = static_cast<std::streamsize>(cuantos);
  if (std::cout.rdbuf()->sputn(texto, n) != n) std::cout.setstate(std::ios_base::badbit);
}

void Escribir(char caracter) {
  if (!std::cout.good()) return;
  if (std::char_traits<char>::eq_int_type(std::cout.rdbuf()->sputc(caracter),
                                          std::char_traits<char>::eof()))
    std::cout.setstate(std::ios_base::badbit);
}

void NuevaLinea() {
  Escribir('\n');
  if (std::cout.good() && std::cout.rdbuf()->pubsync() != 0)
    std::cout.setstate(std::ios_base::badbit);
}

bool SalidaCorrecta() { return std::cout.flush().good(); }

std::string AvisoDeLectura(int error) {
  std::string aviso = "cmatriz: no se pudo leer la entrada: ";
  if (const char* nombre = NombreDeError(error)) {
    aviso += nombre;
  } else {
    aviso += "error " + std::to_string(error);
  }
  return aviso + "\n";
}

int Terminar(const Flujos& flujos) {
  if (const int error = flujos.ErrorDeLectura()) {
    SalidaCorrecta();
    const std::string aviso = AvisoDeLectura(error);
    EscribirTodo(2, aviso.data(), aviso.size());
    return 1;
  }
  Pausa();
  // Una salida perdida no es un éxito.
  return SalidaCorrecta() ? 0 : 1;
}

}  // namespace Consola
