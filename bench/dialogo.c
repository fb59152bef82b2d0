/* El mismo diálogo escrito como lo escribiría cualquiera en C con stdio:
   scanf("%f"), float complex y printf("%g"). Da los mismos bytes que el
   programa para la entrada del ejemplo; es el par de su ejecución entera.
   Con POR_LINEAS escribe la salida cuando el programa: en cada fin de línea
   (stdio por líneas) y antes de cada lectura. Sin él, con la salida en un
   fichero, stdio la escribe solo al llenar su búfer. */
#include <complex.h>
#include <stdio.h>

typedef float complex Matriz[2][2];

static int LeerFloat(float* x) {
#ifdef POR_LINEAS
  fflush(stdout);
#endif
  return scanf("%f", x);
}

static void Leer(Matriz m) {
  printf("\nIntroduzca los elementos de la matriz: \n");
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      float re = 0, im = 0;
      printf("Introduzca el elemento (%d, %d) \n", i, j);
      printf("\nIntroduzca la parte real: ");
      if (LeerFloat(&re) != 1) re = 0;
      printf("\nIntroduzca la parte imaginaria: ");
      if (LeerFloat(&im) != 1) im = 0;
      m[i][j] = CMPLXF(re, im);
    }
    printf("\n");
  }
}

static void Escribir(Matriz m) {
  printf("\n");
  for (int i = 0; i < 2; ++i) {
    printf("\n");
    for (int j = 0; j < 2; ++j) {
      const float re = crealf(m[i][j]), im = cimagf(m[i][j]);
      if (im < 0)
        printf("%g%gi\t", (double)re, (double)im);
      else if (im == 0)
        printf("%g\t", (double)re);
      else if (re != 0)
        printf("%g+%gi\t", (double)re, (double)im);
      else
        printf("%gi\t", (double)im);
    }
  }
}

int main(void) {
  Matriz a, b, c;
#ifdef POR_LINEAS
  setvbuf(stdout, NULL, _IOLBF, BUFSIZ);
#endif
  Leer(a);
  Leer(b);
  Escribir(a);
  Escribir(b);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) c[i][j] = a[i][j] + b[i][j];
  Escribir(c);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) c[i][j] = a[i][j] - b[i][j];
  Escribir(c);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      c[i][j] = 0;
      for (int k = 0; k < 2; ++k) c[i][j] += a[i][k] * b[k][j];
    }
  Escribir(c);
  printf("Presione una tecla para continuar . . . ");
  fflush(stdout);
  /* Lo que queda de la última línea, y después una línea más. */
  int ch;
  while ((ch = getchar()) != '\n' && ch != EOF) {
  }
  if (ch != EOF) getchar();
  printf("\n");
  return 0;
}
