// El aviso de la pausa, tal como lo escribe el programa, escrito una sola
// vez para las pruebas y los fuzzers. Las transcripciones
// (tests/transcripciones/*.salida) lo llevan aparte, byte a byte: son la
// comprobación independiente de que el programa lo escribe así.
#ifndef CMATRIZ_PRUEBAS_AVISO_DE_LA_PAUSA_H
#define CMATRIZ_PRUEBAS_AVISO_DE_LA_PAUSA_H

#include <string>

inline const std::string kAvisoDeLaPausa = "Presione una tecla para continuar . . . ";

#endif
