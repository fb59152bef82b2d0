// Ayuda de las pruebas: ejecuta una acción con la entrada estándar leyendo
// un texto dado y devuelve, entero, lo que escribió en la salida estándar.
#ifndef CMATRIZ_PRUEBAS_CAPTURA_H
#define CMATRIZ_PRUEBAS_CAPTURA_H

#include <iostream>
#include <locale>
#include <sstream>
#include <string>

// Coma decimal y puntos de millar, como en muchas configuraciones regionales.
inline std::locale ConComaDecimal() {
  struct ComaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  return std::locale(std::locale::classic(), new ComaDecimal);
}

class ConsolaDePrueba {
 public:
  explicit ConsolaDePrueba(const std::string& entrada = "")
      : entrada_(entrada),
        entradaOriginal_(std::cin.rdbuf(entrada_.rdbuf())),
        salidaOriginal_(std::cout.rdbuf(salida_.rdbuf())) {
    std::cin.clear();
    std::cout.clear();
  }
  ~ConsolaDePrueba() {
    std::cin.rdbuf(entradaOriginal_);
    std::cout.rdbuf(salidaOriginal_);
    std::cin.clear();
    std::cout.clear();
  }
  ConsolaDePrueba(const ConsolaDePrueba&) = delete;
  ConsolaDePrueba& operator=(const ConsolaDePrueba&) = delete;

  std::string Salida() const { return salida_.str(); }
  // Lo que la entrada aún no ha consumido.
  std::string Resto() {
    std::string resto;
    for (int c; (c = entrada_.rdbuf()->sbumpc()) != EOF;)
      resto += static_cast<char>(c);
    return resto;
  }

 private:
  std::istringstream entrada_;
  std::ostringstream salida_;
  std::streambuf* entradaOriginal_;
  std::streambuf* salidaOriginal_;
};

// Lo que escribe `accion` en la salida estándar, con `entrada` como entrada.
template <class Accion>
std::string Capturar(Accion accion, const std::string& entrada = "") {
  ConsolaDePrueba consola(entrada);
  accion();
  return consola.Salida();
}

#endif
