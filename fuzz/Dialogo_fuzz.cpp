// El diálogo entero con una entrada estándar cualquiera: nunca se rompe,
// siempre hace las 16 preguntas y escribe las cinco matrices.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

// main de MainCMatriz.cpp, compilado con este otro nombre.
int DialogoCompleto();

namespace {

void Comprobar(bool condicion) {
  if (!condicion) std::abort();
}

std::size_t Contar(const std::string& texto, const std::string& pieza) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(pieza); p != std::string::npos;
       p = texto.find(pieza, p + pieza.size()))
    ++n;
  return n;
}

// Un elemento escrito por Visualizar: algo sin tabuladores ni fines de
// línea, seguido de un tabulador.
bool Elemento(const std::string& t, std::size_t& p) {
  const std::size_t tab = t.find('\t', p);
  if (tab == std::string::npos || tab == p) return false;
  if (t.find('\n', p) < tab) return false;
  p = tab + 1;
  return true;
}

bool Literal(const std::string& t, std::size_t& p, const std::string& pieza) {
  if (t.compare(p, pieza.size(), pieza) != 0) return false;
  p += pieza.size();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  std::istringstream entrada(
      std::string(reinterpret_cast<const char*>(datos), tamano));
  std::ostringstream salida;
  std::streambuf* const cin = std::cin.rdbuf(entrada.rdbuf());
  std::streambuf* const cout = std::cout.rdbuf(salida.rdbuf());
  const int estado = DialogoCompleto();
  std::cin.rdbuf(cin);
  std::cout.rdbuf(cout);
  std::cin.clear();
  std::cout.clear();

  const std::string t = salida.str();
  Comprobar(estado == 0);
  const std::string ultima = "Introduzca la parte imaginaria: ";
  Comprobar(Contar(t, "Introduzca la parte real: ") == 8);
  Comprobar(Contar(t, ultima) == 8);
  // Tras la última pregunta: el fin de la fila, las cinco matrices de 2×2 y
  // la pausa.
  std::size_t p = t.rfind(ultima) + ultima.size();
  Comprobar(Literal(t, p, "\n"));
  for (int m = 0; m < 5; ++m) {
    Comprobar(Literal(t, p, "\n\n"));
    Comprobar(Elemento(t, p) && Elemento(t, p));
    Comprobar(Literal(t, p, "\n"));
    Comprobar(Elemento(t, p) && Elemento(t, p));
  }
  Comprobar(Literal(t, p, "Presione una tecla para continuar . . . \n"));
  Comprobar(p == t.size());
  return 0;
}
