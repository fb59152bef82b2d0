// Conversión de un texto decimal al double más cercano.
#ifndef CMATRIZ_DECIMAL_H
#define CMATRIZ_DECIMAL_H

#include <cstdint>

// Convierte el texto de [inicio, fin), un número decimal entero (signo "+" o
// "-" opcional, cifras con un punto como mucho y al menos una cifra, y un
// exponente "e" o "E" con signo opcional y al menos una cifra), al double
// correctamente redondeado, con los empates al par. Solo hace aritmética de
// enteros: da los mismos bits en cualquier máquina, sea cual sea la unidad de
// coma flotante, su precisión o su modo de redondeo. Devuelve false, sin
// tocar `valor`, si el texto no es un número así o si el double redondeado es
// infinito, o cero sin que todas las cifras lo sean.
bool ConvertirDecimal(const char* inicio, const char* fin, double& valor);

// Quien lee las cifras de un exponente deja de hacerlo crecer al pasar de
// aquí: diez veces más, y una cifra, aún caben en int64_t, y cualquier texto
// que quepa en memoria tiene menos cifras, así que recortado sigue fuera del
// rango de double, y por el mismo lado.
constexpr std::int64_t kTopeDelExponenteEscrito = 100000000000000000;  // 10^17

#endif
