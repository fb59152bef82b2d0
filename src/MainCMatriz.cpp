// El diálogo: se piden dos matrices complejas de 2×2 y se escriben ellas, su
// suma, su diferencia y su producto.
#include "CMatriz.h"
#include "Consola.h"

int main() {
  Consola::Flujos flujos;

  CMatriz A(2, 2);
  CMatriz B(2, 2);
  CMatriz C(2, 2);

  A.IntroducirValores();
  B.IntroducirValores();
  A.Visualizar();
  B.Visualizar();

  C = A + B;
  C.Visualizar();
  C = A - B;
  C.Visualizar();
  C = A * B;
  C.Visualizar();

  return Consola::Terminar(flujos);
}
