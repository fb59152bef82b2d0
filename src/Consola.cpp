#include "Consola.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>

#include "Plataforma.h"

namespace Consola {

namespace {

// Escribe todo con `escribir` (una escritura cualquiera, como
// Plataforma::Escribir): una escritura interrumpida por una señal se repite,
// y tras una escritura corta se sigue con lo que falta.
template <class Escritura>
bool EscribirTodo(Escritura escribir, const char* datos, std::size_t cuantos) {
  while (cuantos > 0) {
    const int n = escribir(datos, static_cast<int>(cuantos));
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

// Los extremos de siempre: la entrada y la salida estándar del sistema.
int Extremos::Leer(char* destino, int cuantos) {
  return Plataforma::LeerEntrada(destino, cuantos);
}
bool Extremos::EsperarEntrada() { return Plataforma::EsperarEntrada(); }
int Extremos::Escribir(const char* datos, int cuantos) {
  return Plataforma::Escribir(1, datos, cuantos);
}

namespace {

// Los dos datos globales del programa: los extremos del sistema, que no
// guardan nada, y los Flujos vivos más recientes, que hacen lo que harían
// std::cin y std::cout: llevar a cada Visualizar y a cada IntroducirValores
// hasta la consola.
Extremos delSistema;
Flujos* estandar = nullptr;

}  // namespace

Flujos::Flujos() : Flujos(delSistema) { Plataforma::PrepararSalida(); }

Flujos::Flujos(Extremos& extremos)
    : extremos_(extremos),
      anteriores_(estandar),
      siguiente_(entrada_),
      final_(entrada_),
      pendiente_(salida_) {
  estandar = this;
}

Flujos::~Flujos() {
  Vaciar();
  estandar = anteriores_;
}

Flujos& Estandar() {
  if (estandar == nullptr) std::abort();
  return *estandar;
}

int Flujos::Rellenar() {
  // Un terminal, a diferencia de un fichero, responde a una lectura tras el
  // fin esperando otra línea: una vez visto el fin no se vuelve a leer. Sin
  // salida nadie ve las preguntas: tampoco se espera su respuesta.
  if (terminada_ || perdida_) return kFin;
  for (;;) {
    // En un terminal cada lectura trae una línea; de un tubo o un fichero,
    // lo que haya, sin esperar a llenar el búfer.
    const int n = extremos_.Leer(entrada_, static_cast<int>(sizeof entrada_));
    if (n > 0) {
      siguiente_ = entrada_;
      final_ = entrada_ + n;
      return static_cast<unsigned char>(entrada_[0]);
    }
    // Sin entrada estándar (un descriptor 0 cerrado), como con una vacía.
    if (n == 0 || errno == EBADF) break;
    if (errno == EINTR) continue;
    // Una entrada sin espera (O_NONBLOCK, como la dejan algunos procesos
    // padre) que aún no tiene datos: se espera a que los tenga.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && extremos_.EsperarEntrada())
      continue;
    // Un error no es el fin de la entrada: se recuerda para decirlo.
    errorDeLectura_ = errno != 0 ? errno : EIO;
    break;
  }
  terminada_ = true;
  siguiente_ = final_ = entrada_;
  return kFin;
}

// El carácter que sigue al último del búfer, o el segundo de un búfer aún
// sin leer.
int Flujos::SiguienteDeOtroBloque() {
  if (siguiente_ == final_ && Rellenar() == kFin) return kFin;
  ++siguiente_;
  return Actual();
}

// El texto se junta en salida_ y cada vaciado (el fin de línea, la lectura
// siguiente) lo escribe de una vez. Perdida la salida, lo que siga se
// descarta.
bool Flujos::VaciarPendiente() {
  const std::size_t cuantos = static_cast<std::size_t>(pendiente_ - salida_);
  pendiente_ = salida_;
  const auto escribir = [this](const char* datos, int n) {
    return extremos_.Escribir(datos, n);
  };
  if (!perdida_ && !EscribirTodo(escribir, salida_, cuantos)) perdida_ = true;
  return !perdida_;
}

// El texto se copia al búfer: de una vez si cabe, que es lo corriente; si
// no, por tramos, vaciándolo cada vez que se llena.
void Flujos::Escribir(const char* datos, std::size_t cuantos) {
  for (;;) {
    const std::size_t libres =
        static_cast<std::size_t>(salida_ + sizeof salida_ - pendiente_);
    const std::size_t tramo = std::min(libres, cuantos);
    std::memcpy(pendiente_, datos, tramo);
    pendiente_ += tramo;
    if (tramo == cuantos) return;
    datos += tramo;
    cuantos -= tramo;
    Vaciar();
  }
}

void Escribir(const char* texto, std::size_t cuantos) {
  Estandar().Escribir(texto, cuantos);
}

void Escribir(char caracter) { Estandar().Escribir(caracter); }

void NuevaLinea() {
  Flujos& flujos = Estandar();
  flujos.Escribir('\n');
  flujos.Vaciar();
}

bool SalidaCorrecta() { return Estandar().Vaciar(); }

std::string AvisoDeLectura(int error) {
  std::string aviso = "cmatriz: no se pudo leer la entrada: ";
  if (const char* nombre = NombreDeError(error)) {
    aviso += nombre;
  } else {
    aviso += "error " + std::to_string(error);
  }
  return aviso + "\n";
}

int Terminar(Flujos& flujos) {
  if (const int error = flujos.ErrorDeLectura()) {
    flujos.Vaciar();
    const std::string aviso = AvisoDeLectura(error);
    const auto errores = [](const char* datos, int n) {
      return Plataforma::Escribir(2, datos, n);
    };
    EscribirTodo(errores, aviso.data(), aviso.size());
    return 1;
  }
  Pausa();
  // Una salida perdida no es un éxito.
  return flujos.Vaciar() ? 0 : 1;
}

}  // namespace Consola
