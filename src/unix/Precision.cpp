// La precisión de la x87 durante una conversión, en Linux (Plataforma.h).
#include "Plataforma.h"

#if defined(__i386__)
#include <fpu_control.h>
#endif

namespace Consola {
namespace Plataforma {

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

#else

// En las demás máquinas (x86-64 incluida, con double en SSE2) double no
// pasa por la x87: no hay nada que cambiar.
PrecisionDoble::PrecisionDoble() {}
PrecisionDoble::~PrecisionDoble() {}

#endif

}  // namespace Plataforma
}  // namespace Consola
