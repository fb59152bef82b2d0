// La sesión del README (su primer bloque de código) es la que ve en un
// terminal quien teclea los 16 números del ejemplo, uno por línea: el
// programa de verdad, ante un pseudoterminal, con el eco del terminal.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AvisoDeLaPausa.h"
#include "Proceso.h"
#include "Terminal.h"

namespace {

std::string LeerFichero(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// El primer bloque de código de un texto en Markdown, sin sus «```».
std::string PrimerBloque(const std::string& markdown) {
  const std::string valla = "```\n";
  const std::size_t inicio = markdown.find(valla);
  if (inicio == std::string::npos) return "";
  const std::size_t dentro = inicio + valla.size();
  const std::size_t fin = markdown.find("\n```", dentro - 1);
  if (fin == std::string::npos) return "";
  return markdown.substr(dentro, fin + 1 - dentro);
}

// Lo que muestra una pantalla tras recibir `bytes` (en ASCII, como todo lo
// que escribe el programa): CR vuelve al principio de la línea, LF baja a la
// siguiente, cada tabulador avanza hasta la columna siguiente múltiplo de 8
// y cada carácter ocupa la suya. Los blancos del final de una línea no se
// ven.
std::string Pantalla(const std::string& bytes) {
  std::vector<std::string> lineas(1);
  std::size_t columna = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      columna = 0;
    } else if (c == '\n') {
      lineas.emplace_back();
      columna = 0;
    } else {
      const std::size_t hasta = c == '\t' ? (columna / 8 + 1) * 8 : columna + 1;
      std::string& linea = lineas.back();
      if (linea.size() < hasta) linea.resize(hasta, ' ');
      if (c != '\t') linea[columna] = c;
      columna = hasta;
    }
  }
  std::string visto;
  for (std::string& linea : lineas) {
    linea.erase(linea.find_last_not_of(' ') + 1);
    visto += linea + '\n';
  }
  visto.pop_back();
  return visto;
}

TEST(Readme, LaSesionEsLaDeUnTerminal) {
  if (std::getenv("CMATRIZ_WINDOWS") != nullptr) GTEST_SKIP() << "sin consola de Windows";
  const std::string sesion = PrimerBloque(LeerFichero(CMATRIZ_README));
  ASSERT_FALSE(sesion.empty()) << "el README no tiene su sesión";

  std::istringstream numeros(LeerFichero(std::string(CMATRIZ_TRANSCRIPCIONES) +
                                         "/ejemplo.entrada"));
  Terminal t = Terminal::Ejecutar(OrdenDelPrograma());
  // Cada número, tecleado tras ver su pregunta; `desde`, lo visto hasta su
  // eco, para esperar la pregunta siguiente detrás.
  std::size_t desde = 0;
  int tecleados = 0;
  auto esperar = [&](const std::string& texto) {
    if (!t.Esperar(texto, desde)) return false;
    desde = t.Visto().find(texto, desde) + texto.size();
    return true;
  };
  for (std::string numero; std::getline(numeros, numero); ++tecleados) {
    ASSERT_TRUE(esperar(tecleados % 2 == 0 ? "Introduzca la parte real: "
                                           : "Introduzca la parte imaginaria: "))
        << t.Visto();
    t.Teclear(numero + "\n");
    ASSERT_TRUE(esperar(numero + "\r\n")) << t.Visto();
  }
  ASSERT_EQ(tecleados, 16);
  ASSERT_TRUE(t.Esperar(kAvisoDeLaPausa)) << t.Visto();
  ASSERT_TRUE(t.EnCrudo());
  EXPECT_EQ(Pantalla(t.Visto()), sesion.substr(0, sesion.size() - 1));

  ASSERT_TRUE(t.Bloqueado());
  t.Teclear("x");
  const int estado = t.Terminar();
  ASSERT_TRUE(WIFEXITED(estado)) << t.Visto();
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

}  // namespace
