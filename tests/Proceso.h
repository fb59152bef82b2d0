// Ayuda de las pruebas: ejecuta un programa con la entrada que se le dé y
// recoge, enteros, su salida, sus errores, cómo terminó y cuánta memoria usó.
#ifndef CMATRIZ_PRUEBAS_PROCESO_H
#define CMATRIZ_PRUEBAS_PROCESO_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct Ejecucion {
  std::string salida;
  std::string errores;
  int codigo = -1;  // el estado de salida, si terminó por sí mismo
  int senal = 0;    // la señal que lo terminó, si fue así
  bool agotado = false;  // se le mató por pasar de Opciones::segundos
  long memoriaMaximaKiB = 0;
  double segundosDeCpu = 0;  // de usuario y de sistema
  std::size_t relleno = 0;
  std::size_t rellenoDeErrores = 0;
};

enum class Destino {
  Tubo,      // se recoge en Ejecucion::salida
  Llena,     // /dev/full: toda escritura falla
  Cerrada,   // el descriptor 1 no existe
  TuboRoto,  // un tubo cuyo lector ya se fue
  // Un tubo con O_NONBLOCK ya lleno, que la prueba solo empieza a leer
  // cuando el programa duerme esperándolo o ha terminado: la primera
  // escritura da EAGAIN. Lo que ya había (Ejecucion::relleno bytes de
  // 'x') va delante de la salida.
  TuboLlenoSinEspera,
  Fichero,   // el fichero Opciones::fichero, vacío al empezar
  Descriptor,  // Opciones::descriptorDeSalida, que prepara la prueba
};

struct Opciones {
  // Pone en su argumento el trozo siguiente de la entrada; false al acabar.
  // Así una entrada de gigabytes no ocupa memoria en la prueba.
  std::function<bool(std::string&)> entrada;
  bool entradaCerrada = false;
  // La entrada estándar es este fichero (o directorio) en vez de un tubo.
  std::string entradaDesde;
  // O este descriptor, que prepara la prueba (un socket, un fichero abierto
  // solo para escribir...), si no es -1.
  int descriptorDeEntrada = -1;
  // El tubo de la entrada con O_NONBLOCK, como lo dejan algunos procesos
  // padre: una lectura sin datos da EAGAIN.
  bool entradaSinEspera = false;
  // La entrada empieza a darse solo cuando este texto ya está en la salida
  // y el programa duerme: llega tarde, con el programa ya esperándola.
  std::string entradaTras;
  // El tubo de la entrada queda abierto y mudo: ni datos ni fin.
  bool entradaMuda = false;
  // La entrada queda abierta, sin fin, hasta que la pausa está en la
  // salida: un escritor que espera al programa.
  bool entradaAbiertaHastaLaPausa = false;
  Destino salida = Destino::Tubo;
  std::string fichero;
  int descriptorDeSalida = -1;
  // La salida de errores, un tubo con O_NONBLOCK ya lleno, como la salida
  // en Destino::TuboLlenoSinEspera: su primera escritura da EAGAIN. Lo que
  // ya había (Ejecucion::rellenoDeErrores bytes de 'x') va delante de los
  // errores.
  bool erroresLlenosSinEspera = false;
  // Límites del proceso (setrlimit), si no son 0: la pila en KiB, el tamaño
  // de un fichero en bytes, y ningún descriptor más (RLIMIT_NOFILE 0: poll
  // no puede vigilar ninguno).
  long pilaKiB = 0;
  long limiteDeFichero = 0;
  bool sinDescriptores = false;
  // Lo que tarda como mucho la ejecución entera, que con una entrada corta
  // dura milisegundos, también bajo qemu o Wine en una máquina cargada. Si
  // no acaba, se le mata y la prueba falla, diciendo qué estado no llegó.
  int segundos = 15;
};

Ejecucion Ejecutar(const std::vector<std::string>& orden, Opciones opciones);
Ejecucion Ejecutar(const std::vector<std::string>& orden,
                   const std::string& entrada);

// Los argumentos de `orden` como los pide execvp, terminados en nullptr;
// apuntan a las cadenas de `orden`, que deben seguir vivas.
inline std::vector<char*> Argumentos(const std::vector<std::string>& orden) {
  std::vector<char*> argv;
  for (const std::string& a : orden) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Un directorio temporal nuevo, que se borra con todo lo que tenga al
// destruirse, aunque la prueba falle antes de llegar al final.
class DirectorioTemporal {
 public:
  DirectorioTemporal();
  ~DirectorioTemporal();
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;
  std::string Dentro(const std::string& nombre) const { return ruta_ + "/" + nombre; }

 private:
  std::string ruta_;
};

// Si el proceso duerme en una espera (S en /proc/PID/stat), o ya no corre
// (terminado, sin recoger).
bool DuermeOTermino(int pid);

// La orden que lanza el programa: CMATRIZ_LANZADOR (por ejemplo "wine"),
// si lo hay, delante de CMATRIZ_PROGRAMA o del programa recién compilado.
std::vector<std::string> OrdenDelPrograma();

#endif
