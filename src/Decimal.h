// Conversión de un texto decimal al double más cercano.
#ifndef CMATRIZ_DECIMAL_H
#define CMATRIZ_DECIMAL_H

// Convierte el texto de [inicio, fin), un número decimal entero (signo "+" o
// "-" opcional, cifras con un punto como mucho y al menos una cifra, y un
// exponente "e" o "E" con signo opcional y al menos una cifra), al double
// correctamente redondeado, con los empates al par. Solo hace aritmética de
// enteros: da los mismos bits en cualquier máquina, sea cual sea la unidad de
// coma flotante, su precisión o su modo de redondeo. Devuelve false, sin
// tocar `valor`, si el texto no es un número así o si el double redondeado es
// infinito, o cero sin que todas las cifras lo sean.
bool ConvertirDecimal(const char* inicio, const char* fin, double& valor);

#endif
