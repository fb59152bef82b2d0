// La precisión de la x87 durante una conversión (Precision.h), en x86 de 32
// bits con glibc, que la da con las macros de <fpu_control.h>; en las demás
// máquinas no hay nada que hacer. Otra biblioteca de C en x86 de 32 bits
// tiene su propia manera: sin ella, no compila.
#include "Precision.h"

#if defined(__i386__)

#include <climits>  // con glibc, define __GLIBC__

#if !defined(__GLIBC__)
#error "PrecisionDoble en x86 de 32 bits solo está hecha para glibc (<fpu_control.h>)"
#endif

#include <fpu_control.h>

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
