// Ayuda de las pruebas: ejecuta un programa con la entrada que se le dé y
// recoge, enteros, su salida, sus errores, cómo terminó y cuánta memoria usó.
#ifndef CMATRIZ_PRUEBAS_PROCESO_H
#define CMATRIZ_PRUEBAS_PROCESO_H

#include <functional>
#include <string>
#include <vector>

struct Ejecucion {
  std::string salida;
  std::string errores;
  int codigo = -1;  // el estado de salida, si terminó por sí mismo
  int senal = 0;    // la señal que lo terminó, si fue así
  bool agotado = false;  // se le mató por pasar del tiempo
  long memoriaMaximaKiB = 0;
};

enum class Destino {
  Tubo,      // se recoge en Ejecucion::salida
  Llena,     // /dev/full: toda escritura falla
  Cerrada,   // el descriptor 1 no existe
  TuboRoto,  // un tubo cuyo lector ya se fue
};

struct Opciones {
  // Pone en su argumento el trozo siguiente de la entrada; false al acabar.
  // Así una entrada de gigabytes no ocupa memoria en la prueba.
  std::function<bool(std::string&)> entrada;
  bool entradaCerrada = false;
  // La entrada estándar es este fichero (o directorio) en vez de un tubo.
  std::string entradaDesde;
  // El tubo de la entrada con O_NONBLOCK, como lo dejan algunos procesos
  // padre: una lectura sin datos da EAGAIN.
  bool entradaSinEspera = false;
  // La entrada empieza a darse solo cuando este texto ya está en la salida:
  // llega tarde, con el programa ya esperándola.
  std::string entradaTras;
  // El tubo de la entrada queda abierto y mudo: ni datos ni fin.
  bool entradaMuda = false;
  Destino salida = Destino::Tubo;
  int segundos = 60;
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

// La orden que lanza el programa: CMATRIZ_LANZADOR (por ejemplo "wine"),
// si lo hay, delante de CMATRIZ_PROGRAMA o del programa recién compilado.
std::vector<std::string> OrdenDelPrograma();

#endif
