// Ayuda de las pruebas: un pseudoterminal cuyo otro lado maneja la prueba,
// como lo haría una persona con su teclado y su pantalla.
//
// Cada espera es de un estado (un texto visto en la pantalla, el terminal
// sin modo canónico, el hijo terminado), nunca de un tiempo fijo. Su plazo
// (kPlazo) solo lo alcanza un fallo que cuelga: la espera falla entonces por
// sí misma, con un aviso que dice qué estado no llegó, y las que siguen en
// la misma prueba ya no esperan (PlazoAgotado), así que la prueba acaba muy
// antes que el plazo de ctest. Al destruirse, el terminal mata lo que quede
// de la sesión del hijo (su intérprete, sus trabajos, strace y su programa)
// y lo recoge.
#ifndef CMATRIZ_PRUEBAS_TERMINAL_H
#define CMATRIZ_PRUEBAS_TERMINAL_H

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Terminal {
 public:
  // Lo que tarda como mucho un estado que llega en milisegundos, también
  // bajo qemu, bajo strace o en una máquina de dos núcleos cargada.
  static constexpr std::chrono::seconds kPlazo{15};

  // El juego de caracteres del terminal: UTF-8 (IUTF8, como lo pone un
  // emulador de terminal en UTF-8) o uno de un byte por carácter (Latin-1).
  enum class Juego { Utf8, UnByte };

  // Ejecuta `hijo` en un proceso nuevo cuyo terminal de control, entrada,
  // salida y errores son el pseudoterminal; el proceso termina con _exit(0)
  // al volver de `hijo`. Sin ficheros core: una señal que termina con uno
  // termina igual, sin escribirlo.
  static Terminal Lanzar(const std::function<void()>& hijo, Juego juego = Juego::Utf8);
  // Ejecuta la orden con el pseudoterminal como entrada y errores; la
  // salida va al terminal, o al fichero `salida` si se da uno ("/dev/full"
  // para una salida en la que no se puede escribir).
  static Terminal Ejecutar(const std::vector<std::string>& orden,
                           const std::string& salida = "");

  // Ejecuta `programa` como un trabajo de un intérprete de órdenes con
  // control de trabajos que hace lo que bash: en un nieto con su propio
  // grupo de procesos, en primer plano del terminal. El hijo hace de
  // intérprete y escribe "[programa PID]". Cada vez que el programa se
  // detiene escribe "[detenido por SEÑAL, igual]" (o "cambiado", según esté
  // el terminal comparado con el del principio) y vuelve a tomar el terminal
  // con su propio modo, como bash. Las órdenes de la prueba, que atiende
  // corra el programa o esté detenido, son SeguirEnPrimerPlano (fg),
  // SeguirEnSegundoPlano (bg), QuitarleElTerminal y DarleElTerminal. Cuando
  // el programa termina, también detenido, escribe "[sale con ESTADO, ...]"
  // o "[muere por SEÑAL, ...]", con "igual" o "cambiado" y lo que quedó sin
  // leer en el terminal ("resto ..."), vuelve a su modo y termina.
  static Terminal LanzarComoTrabajo(const std::function<void()>& programa);
  // El número del programa que escribió LanzarComoTrabajo, cuando lo vea.
  pid_t Programa();
  void SeguirEnPrimerPlano();
  void SeguirEnSegundoPlano();
  // El intérprete toma el terminal sin detener el programa, que queda en
  // segundo plano, como cuando otro grupo pasa al primer plano.
  void QuitarleElTerminal();
  // Le da el terminal sin seguirlo: la mitad de fg, cuyo SIGCONT envía la
  // prueba cuando quiere.
  void DarleElTerminal();
  // El grupo de procesos en primer plano del terminal.
  pid_t PrimerPlano() const;

  Terminal(Terminal&& otro) noexcept;
  Terminal& operator=(Terminal&&) = delete;
  ~Terminal();

  // Cada espera devuelve false, con un fallo de la prueba que dice qué
  // estado no llegó, si no llega en su plazo (o ya no puede llegar).
  //
  // Lee la pantalla hasta ver `texto` a partir de la posición `desde` de lo
  // visto; false si el hijo cierra antes.
  bool Esperar(const std::string& texto, std::size_t desde = 0);
  // Espera a que el hijo quite el modo canónico del terminal.
  bool EnCrudo();
  // Espera a que el hijo (u otro proceso suyo, `proceso`) duerma en una
  // espera. Tras EnCrudo, la única de la pausa es la de la tecla.
  bool Bloqueado(pid_t proceso = 0);
  // Espera a que el proceso esté detenido (por una señal de control de
  // trabajos o SIGSTOP).
  bool Detenido(pid_t proceso);
  // Espera, leyendo la pantalla, a que `listo` sea cierto. `nunca` dice en
  // el fallo lo que no llegó ("la pausa nunca leyó el Esc"). Un plazo
  // mayor que kPlazo solo para lo que tarda de verdad (miles de señales).
  bool Hasta(const std::function<bool()>& listo, const std::string& nunca,
             std::chrono::seconds plazo = kPlazo);
  // Los ajustes del terminal tal como los dejó el hijo, y los que tenía
  // antes de que el hijo empezara.
  termios Ajustes() const;
  const termios& Iniciales() const { return iniciales_; }
  void Teclear(const std::string& teclas);
  // Espera a que el hijo termine, leyendo lo que aún escriba, y devuelve su
  // estado de waitpid (si no termina, el de SIGKILL, que lo mata).
  int Terminar(std::chrono::seconds plazo = kPlazo);
  // Cierra este lado del terminal, como quien cierra la ventana: el núcleo
  // cuelga el terminal del hijo.
  void Colgar();
  // Si el hijo sigue vivo, sin esperar.
  bool Vivo();
  // Detiene al hijo con SIGSTOP y espera a verlo detenido; false si muere.
  bool Detener();
  // Espera a que la entrada del terminal guarde justo `cuantos` bytes
  // tecleados que nadie ha leído aún (0: todo leído). Sin modo canónico
  // cuenta cada byte; con él, solo las líneas enteras.
  bool SinLeer(int cuantos);

  pid_t Hijo() const { return hijo_; }
  // Todo lo leído de la pantalla hasta ahora.
  const std::string& Visto() const { return visto_; }

 private:
  Terminal() = default;
  // Abre el pseudoterminal y se bifurca; en el hijo, con el terminal ya
  // como su terminal de control y sus descriptores 0, 1 y 2.
  void Abrir(Juego juego);
  enum class Lectura { Datos, Nada, Cerrado };
  // Lee lo que haya, esperando como mucho `milisegundos`.
  Lectura Leer(int milisegundos);
  void Ordenar(char orden);
  // El fin de una espera que empieza ahora: ahora mismo si otra ya no llegó.
  static std::chrono::steady_clock::time_point Limite(std::chrono::seconds plazo);
  // Una espera que no llegó: el fallo, con lo visto en la pantalla.
  void NoLlego(const std::string& nunca, std::chrono::seconds plazo);
  // Mata cada proceso que quede de la sesión del hijo y recoge al hijo.
  void Acabar();

  int maestro_ = -1;
  int ordenes_ = -1;  // al intérprete de LanzarComoTrabajo
  pid_t hijo_ = -1;
  int estado_ = 0;
  bool terminado_ = false;
  termios iniciales_{};
  std::string visto_;
};

// Si una espera de la prueba en curso (de un terminal o de una ejecución de
// Proceso) ya no llegó en su plazo: entonces las que siguen solo miran, sin
// esperar. AgotarPlazo lo anota.
bool PlazoAgotado();
void AgotarPlazo();

// Lo que el terminal escribe como eco de lo tecleado en modo canónico: un
// fin de línea como CR LF y cada otro carácter de control como ^ y su letra
// (ESC, ^[).
std::string Eco(const std::string& teclas);

// Los ajustes que la pausa cambia y debe devolver.
bool MismosAjustes(const termios& a, const termios& b);
// Si son el mismo modo del terminal, campo a campo: los cuatro de banderas
// (con la velocidad) y cada carácter de control.
bool ModosIguales(const termios& a, const termios& b);

// La letra del estado de un proceso en /proc (S: dormido en una espera que
// una señal interrumpe, como la de ppoll; T: detenido; Z: terminado, sin
// recoger), o 0 si ya no está.
char EstadoDe(pid_t proceso);

// Lo que quedó en la entrada del terminal `fd` para quien la lea después,
// sin esperar a que llegue más; el terminal queda como estaba.
std::string LoQueQueda(int fd);

#endif
