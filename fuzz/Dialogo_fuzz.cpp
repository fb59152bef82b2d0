// El diálogo entero con una entrada estándar cualquiera, por la consola de
// verdad (Consola::Flujos) sobre el sistema de las pruebas: nunca se rompe,
// siempre hace las 16 preguntas y escribe las cinco matrices. Con la entrada
// a trozos, EINTR, EAGAIN y escrituras cortas da los mismos bytes que con la
// entrada de una vez, ante un terminal la pausa espera su tecla tras la
// última fila, y con un error de lectura en vez del fin da lo mismo sin la
// pausa, con su aviso y estado 1.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AvisoDeLaPausa.h"
#include "Consola.h"
#include "SistemaDePrueba.h"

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

struct Resultado {
  int estado;
  std::string salida;
  std::string errores;
  int teclas;
  bool errorEntregado;
};

// El diálogo de main sobre el sistema de las pruebas: main toma el sistema
// de los Flujos vivos.
Resultado Dialogo(const std::string& entrada, std::uint64_t reparto, bool error,
                  bool terminal = false) {
  SistemaDePrueba sistema(entrada);
  sistema.AlAzar(reparto);
  if (error) sistema.ErrorAlFinal(EIO);
  if (terminal) sistema.ComoTerminal();
  int estado;
  {
    Consola::Flujos portadores(sistema);
    estado = DialogoCompleto();
  }
  return {estado, sistema.Salida(), sistema.Errores(), sistema.Teclas(),
          sistema.ErrorEntregado()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t tamano) {
  const std::string entrada(reinterpret_cast<const char*>(datos), tamano);
  const Resultado r = Dialogo(entrada, 0, false);

  const std::string& t = r.salida;
  Comprobar(r.estado == 0);
  Comprobar(r.errores.empty());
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
  Comprobar(Literal(t, p, kAvisoDeLaPausa + "\n"));
  Comprobar(p == t.size());

  Comprobar(r.teclas == 0);

  // A trozos y con interrupciones, ante un terminal: los mismos bytes, y la
  // pausa espera una tecla.
  const std::uint64_t reparto = Huella(entrada) | 1;
  const Resultado trozos = Dialogo(entrada, reparto, false, true);
  Comprobar(trozos.estado == 0);
  Comprobar(trozos.salida == t);
  Comprobar(trozos.errores.empty());
  Comprobar(trozos.teclas == 1);

  // Un error de lectura tras los datos, si el diálogo llega a leer tanto:
  // lo mismo hasta la pausa, sin ella, el aviso y estado 1.
  const Resultado fallida = Dialogo(entrada, reparto + 2, true);
  if (fallida.errorEntregado) {
    Comprobar(fallida.estado == 1);
    // Sin el aviso ni su fin de línea.
    Comprobar(fallida.salida == t.substr(0, t.size() - (kAvisoDeLaPausa.size() + 1)));
    Comprobar(fallida.errores == Consola::AvisoDeLectura(EIO));
  } else {
    Comprobar(fallida.estado == 0);
    Comprobar(fallida.salida == t);
    Comprobar(fallida.errores.empty());
  }
  return 0;
}
