// La precisión de la x87 durante una conversión, en Linux de x86 de 32 bits
// (Precision.h; en las demás máquinas no hay nada que hacer).
#include "Precision.h"

#if defined(__i386__)
#include <fpu_control.h>
#endif

#if defined(__i386__)

PrecisionDoble::PrecisionDoble() {
  fpu_control_t palabra;
  _FPU_GETCW(palabra);
  anterior_ = palabra;
  palabra = static_cast<fpu_control_t>((palabra & ~_FPU_EXTENDED) | _FPU_DOUBLE);
  _FPU_SETCW(palabra);
}

PrecisionDoble::~PrecisionDoble() {
  fpu_control_t palabra = static_cast<fpu_control_t>(anterior_);
  _FPU_SETCW(palabra);
}

#endif
