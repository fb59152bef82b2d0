// La precisión de la x87 durante una conversión, en Windows de 32 bits
// (Precision.h; en x64 no hay nada que hacer).
#include <float.h>

#include "Precision.h"

#if defined(__i386__) || defined(_M_IX86)

PrecisionDoble::PrecisionDoble() : anterior_(_controlfp(0, 0)) {
  _controlfp(_PC_53, _MCW_PC);
}

PrecisionDoble::~PrecisionDoble() { _controlfp(anterior_, _MCW_PC); }

#endif
