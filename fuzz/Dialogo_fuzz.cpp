// El diálogo entero con una entrada estándar cualquiera, por la consola de
// verdad (Consola::Flujos): nunca se rompe, siempre hace las 16 preguntas y
// escribe las cinco matrices. Con la entrada a trozos, EINTR, EAGAIN y
// escrituras cortas da los mismos bytes que con la entrada de una vez, y con
// un error de lectura en vez del fin, lo mismo sin la pausa, con su aviso y
// estado 1.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Consola.h"
#include "PlataformaDeFuzz.h"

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
};

Resultado Dialogo(const std::string& entrada, std::uint64_t reparto, bool error) {
  Fuzz::Preparar(entrada, reparto, error);
  const int estado = DialogoCompleto();
  return {estado, Fuzz::Salida(), Fuzz::Errores()};
}

const std::string kPausa = "Presione una tecla para continuar . . . \n";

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
  Comprobar(Literal(t, p, kPausa));
  Comprobar(p == t.size());

  // A trozos y con interrupciones: los mismos bytes.
  const std::uint64_t reparto = Fuzz::Huella(entrada) | 1;
  const Resultado trozos = Dialogo(entrada, reparto, false);
  Comprobar(trozos.estado == 0);
  Comprobar(trozos.salida == t);
  Comprobar(trozos.errores.empty());

  // Un error de lectura tras los datos, si el diálogo llega a leer tanto:
  // lo mismo hasta la pausa, sin ella, el aviso y estado 1.
  const Resultado fallida = Dialogo(entrada, reparto + 2, true);
  if (Fuzz::ErrorEntregado()) {
    Comprobar(fallida.estado == 1);
    Comprobar(fallida.salida == t.substr(0, t.size() - kPausa.size()));
    Comprobar(fallida.errores == Consola::AvisoDeLectura(EIO));
  } else {
    Comprobar(fallida.estado == 0);
    Comprobar(fallida.salida == t);
    Comprobar(fallida.errores.empty());
  }
  return 0;
}
