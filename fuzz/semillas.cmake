# Las semillas de los fuzzers como pruebas corrientes: cada objetivo con un
# main pequeño (Semillas.cpp) en vez de libFuzzer, con el compilador de la
# compilación, también en las de otras máquinas.
include("${CMAKE_CURRENT_LIST_DIR}/fuentes.cmake")
set(cmatriz_semillas lectura dialogo producto)
foreach(fuzzer IN LISTS cmatriz_semillas)
  cmatriz_objetivo_fuzz(semillas_${fuzzer} ${fuzzer} "${_fuzz}/Semillas.cpp")
endforeach()
# Dónde están las semillas de cada uno.
set(semillas_lectura "${_fuzz}/semillas/lectura")
set(semillas_dialogo "${_fuzz}/../tests/transcripciones")
set(semillas_producto "${_fuzz}/semillas/producto")
