// Lectura y escritura de un número de precisión simple en la consola.
#ifndef CMATRIZ_NUMERO_H
#define CMATRIZ_NUMERO_H

namespace Consola {
class Flujos;
}

// Lee un número de `entrada` con las reglas del diálogo: si la entrada ya
// falló o llegó a su fin, no hace nada; si no, vacía la salida, salta
// los blancos y recoge el número carácter a carácter, dejando sin leer el
// primero que no le pertenece. Guarda en `valor` y devuelve true solo si el
// texto recogido es un número decimal completo dentro del rango de double;
// si no, deja `valor` como estaba y la entrada fallida.
bool LeerNumero(Consola::Flujos& entrada, float& valor);

// Lo mismo, sin el último paso: deja en `valor` el double, antes de
// redondearlo a float. Solo LeerNumero la usa en el programa; está aquí
// para las pruebas y el fuzzer del lector, que comprueban ese double (el
// número va primero a double y después a float, y el primer redondeo solo
// se ve en él).
bool LeerDouble(Consola::Flujos& entrada, double& valor);

// Escribe `valor` en `destino`, donde caben kLargoNumero caracteres, como el
// formato %g de precisión 6 en la convención "C", sea cual sea la
// configuración regional; devuelve el final de lo escrito. Todo NaN se
// escribe -nan, como el NaN por defecto de x86: no se puede leer ninguno, y
// los que salen de las operaciones llevan el signo que les dé la máquina.
constexpr int kLargoNumero = 16;  // "-3.40282e+38" es el texto más largo
char* FormatoNumero(char* destino, float valor);

#endif
