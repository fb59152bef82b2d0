# Las semillas de los fuzzers como pruebas corrientes: cada objetivo con un
# main pequeño (Semillas.cpp) en vez de libFuzzer, con el compilador de la
# compilación, también en las de otras máquinas. El producto se compara con
# el long double de la x87: solo donde lo hay.
include("${CMAKE_CURRENT_LIST_DIR}/fuentes.cmake")
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cfloat>
static_assert(LDBL_MANT_DIG == 64, \"\");
int main() {}" CMATRIZ_HAY_X87)
set(cmatriz_semillas lectura dialogo)
if(CMATRIZ_HAY_X87)
  list(APPEND cmatriz_semillas producto)
endif()
foreach(fuzzer IN LISTS cmatriz_semillas)
  cmatriz_objetivo_fuzz(semillas_${fuzzer} ${fuzzer} "${_fuzz}/Semillas.cpp")
endforeach()
# Dónde están las semillas de cada uno.
set(semillas_lectura "${_fuzz}/semillas/lectura")
set(semillas_dialogo "${_fuzz}/../tests/transcripciones")
set(semillas_producto "${_fuzz}/semillas/producto")
