#include "Consola.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Consola {

namespace {

// Los Flujos vivos más recientes (Estandar()).
Flujos* estandar = nullptr;

// El búfer de unos Flujos, en memoria estática: el del programa, que solo
// tiene unos. Los de las pruebas que anidan otros toman el suyo del montón.
// Así el programa no lo pone en la pila (que puede ser de 32 KiB) ni pasa
// por malloc: liberar un bloque de 64 KiB consolida el montón entero (lo
// que cuesta, en la guía).
constexpr std::size_t kBufer = (std::size_t{1} << 16) + (std::size_t{1} << 12);
char buferDelPrograma[kBufer];
bool buferOcupado = false;

// Escribe todo en `canal`: una escritura interrumpida por una señal se
// repite, una que no puede seguir aún (EAGAIN, en una salida sin espera)
// espera a poder, y tras una escritura corta se sigue con lo que falta.
// Devuelve 0, o el errno que dejó la salida perdida: una escritura que no
// escribe nada (0 bytes) la pierde también, porque repetirla no serviría.
int EscribirTodo(Sistema& sistema, Canal canal, const char* datos, std::size_t cuantos) {
  while (cuantos > 0) {
    const int n = sistema.Escribir(canal, datos, static_cast<int>(cuantos));
    if (n > 0) {
      datos += n;
      cuantos -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return EIO;
    const int error = errno != 0 ? errno : EIO;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && sistema.EsperarSalida(canal)) continue;
    return error;
  }
  return 0;
}

// Un error del programa: se dice en la salida de errores del proceso y se
// termina en el acto.
[[noreturn]] void ErrorDelPrograma(const char* motivo) {
  const std::string aviso = std::string("cmatriz: error del programa: ") + motivo + "\n";
  EscribirTodo(SistemaDelProceso(), Canal::Errores, aviso.data(), aviso.size());
  std::abort();
}

// Nombres propios, en castellano, de los errores más corrientes de la
// entrada y de la salida: el texto de strerror depende del sistema y de su
// idioma. Sin tildes, como todos los textos del programa: la consola de
// Windows no escribe UTF-8. Un tubo roto (EPIPE) no está: no se dice
// (Terminar).
const char* NombreDeError(int error) {
  switch (error) {
    case EISDIR: return "es un directorio (EISDIR)";
    case EIO: return "error de entrada/salida (EIO)";
    case EINVAL: return "argumento incorrecto (EINVAL)";
    case ENXIO: return "dispositivo inexistente (ENXIO)";
    case EACCES: return "permiso denegado (EACCES)";
    case ENOMEM: return "memoria insuficiente (ENOMEM)";
    case EAGAIN: return "recurso no disponible por ahora (EAGAIN)";
    case EBADF: return "descriptor incorrecto (EBADF)";
    case ENOSPC: return "disco lleno (ENOSPC)";
    case EFBIG: return "fichero demasiado grande (EFBIG)";
    // Los de una conexión, cuando la entrada o la salida es un socket
    // (bash: > /dev/tcp/...).
    case ECONNRESET: return "conexion reiniciada por el otro extremo (ECONNRESET)";
    case ECONNABORTED: return "conexion abortada (ECONNABORTED)";
    case ECONNREFUSED: return "conexion rechazada (ECONNREFUSED)";
    case ENOTCONN: return "conexion no establecida (ENOTCONN)";
    case ENETDOWN: return "red caida (ENETDOWN)";
    case ENETUNREACH: return "red inalcanzable (ENETUNREACH)";
    case EHOSTUNREACH: return "maquina inalcanzable (EHOSTUNREACH)";
#ifdef EDQUOT
    case EDQUOT: return "cuota de disco agotada (EDQUOT)";
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT: return "tiempo agotado (ETIMEDOUT)";
#endif
    default: return nullptr;
  }
}

std::string AvisoDeError(const char* que, int error) {
  std::string aviso = std::string("cmatriz: no se pudo ") + que + ": ";
  if (const char* nombre = NombreDeError(error)) {
    aviso += nombre;
  } else {
    aviso += "error " + std::to_string(error);
  }
  return aviso + "\n";
}

void Avisar(Sistema& sistema, const std::string& aviso) {
  EscribirTodo(sistema, Canal::Errores, aviso.data(), aviso.size());
}

}  // namespace

Flujos::Flujos() : Flujos(estandar != nullptr ? estandar->sistema_ : SistemaDelProceso()) {}

char* Flujos::TomarBufer() {
  static_assert(kEntrada + kSalida == kBufer, "el búfer del programa es el de unos Flujos");
  if (!buferOcupado) {
    buferOcupado = true;
    return buferDelPrograma;
  }
  propio_.reset(new char[kBufer]);
  return propio_.get();
}

Flujos::Flujos(Sistema& sistema)
    : sistema_(sistema),
      anteriores_(estandar),
      entrada_(TomarBufer()),
      salida_(entrada_ + kEntrada),
      siguiente_(entrada_),
      final_(entrada_),
      pendiente_(salida_) {
  estandar = this;
}

Flujos::~Flujos() {
  Vaciar();
  if (estandar != this)
    ErrorDelPrograma("unos Consola::Flujos se destruyen fuera de orden");
  estandar = anteriores_;
  if (entrada_ == buferDelPrograma) buferOcupado = false;
}

Flujos& Estandar() {
  if (estandar == nullptr)
    ErrorDelPrograma("no hay ningunos Consola::Flujos vivos");
  return *estandar;
}

int Flujos::Rellenar() {
  // Un terminal, a diferencia de un fichero, responde a una lectura tras el
  // fin esperando otra línea: una vez visto el fin no se vuelve a leer. Sin
  // salida nadie ve las preguntas: tampoco se espera su respuesta.
  if (terminada_ || errorDeEscritura_ != 0) return kFin;
  for (;;) {
    // En un terminal cada lectura trae una línea entera (hasta 4095 bytes
    // en Linux): el resto de la línea no queda en el terminal para la
    // pausa. De un tubo o un fichero, lo que haya, sin esperar a llenar el
    // búfer.
    const int n = sistema_.Leer(entrada_, static_cast<int>(kEntrada));
    if (n > 0) {
      siguiente_ = entrada_;
      final_ = entrada_ + n;
      return static_cast<unsigned char>(entrada_[0]);
    }
    // Sin entrada estándar (un descriptor 0 cerrado) el sistema da el fin,
    // como con una vacía.
    const int error = n == 0 ? 0 : errno != 0 ? errno : EIO;
    if (error == 0) break;
    if (error == EINTR) continue;
    // Una entrada sin espera (O_NONBLOCK, como la dejan algunos procesos
    // padre) que aún no tiene datos: se espera a que los tenga. Si no se
    // puede esperar, leer otra vez sería dar vueltas sin fin: es un error.
    if ((error == EAGAIN || error == EWOULDBLOCK) && sistema_.EsperarEntrada()) continue;
    // Un error no es el fin de la entrada: se recuerda para decirlo.
    errorDeLectura_ = error;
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
// descarta: nada se escribe tras una escritura fallida.
bool Flujos::VaciarPendiente() {
  const std::size_t cuantos = static_cast<std::size_t>(pendiente_ - salida_);
  pendiente_ = salida_;
  if (errorDeEscritura_ == 0)
    errorDeEscritura_ = EscribirTodo(sistema_, Canal::Salida, salida_, cuantos);
  return errorDeEscritura_ == 0;
}

// El texto se copia al búfer: de una vez si cabe, que es lo corriente; si
// no, por tramos, vaciándolo cada vez que se llena.
void Flujos::Escribir(const char* datos, std::size_t cuantos) {
  for (;;) {
    const std::size_t libres = static_cast<std::size_t>(salida_ + kSalida - pendiente_);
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

void Pausa() {
  Flujos& flujos = Estandar();
  Sistema& sistema = flujos.DelSistema();
  if (sistema.PausaPropia()) {
    // Sin este vaciado, con la salida redirigida la última fila del
    // producto llegaría después del aviso de "pause". Con la salida perdida
    // nadie ve el aviso: "pause" esperaría una tecla que nadie sabe que debe
    // pulsar.
    if (flujos.Vaciar()) sistema.EsperarTecla();
    return;
  }
  // El aviso va al mismo búfer, tras lo pendiente: sale en su orden, en una
  // sola escritura con la última fila. Con la salida en un fichero, la
  // entrada sigue siendo el terminal de quien mira: la tecla se espera
  // igual.
  static constexpr char kAvisoDeLaPausa[] = "Presione una tecla para continuar . . . ";
  flujos.Escribir(kAvisoDeLaPausa, sizeof kAvisoDeLaPausa - 1);
  if (sistema.EntradaEsTerminal() && flujos.Vaciar()) sistema.EsperarTecla();
  NuevaLinea();
}

std::string AvisoDeLectura(int error) { return AvisoDeError("leer la entrada", error); }

std::string AvisoDeEscritura(int error) { return AvisoDeError("escribir la salida", error); }

int Terminar(Flujos& flujos) {
  Sistema& sistema = flujos.DelSistema();
  const int lectura = flujos.ErrorDeLectura();
  // Sin vaciar antes: el aviso de la pausa sale con la última fila.
  if (lectura == 0 && flujos.ErrorDeEscritura() == 0) Pausa();
  // Lo pendiente sale antes que los avisos: con 2>&1 llegan tras la última
  // fila.
  flujos.Vaciar();
  const int escritura = flujos.ErrorDeEscritura();
  if (lectura != 0) Avisar(sistema, AvisoDeLectura(lectura));
  // Un tubo cuyo lector se fue: se fue a propósito, no hay nada que decirle.
  if (escritura != 0 && escritura != EPIPE) Avisar(sistema, AvisoDeEscritura(escritura));
  return lectura != 0 || escritura != 0 ? 1 : 0;
}

}  // namespace Consola
