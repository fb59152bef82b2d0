# Las semillas de los fuzzers como pruebas corrientes: cada objetivo con un
# main pequeño (Semillas.cpp) en vez de libFuzzer, con el compilador de la
# compilación, también en las de otras máquinas.
include("${CMAKE_CURRENT_LIST_DIR}/objetivos.cmake")
foreach(fuzzer IN LISTS cmatriz_fuzzers)
  cmatriz_objetivo_fuzz(semillas_${fuzzer} ${fuzzer} "${CMAKE_CURRENT_LIST_DIR}/Semillas.cpp")
endforeach()
# Dónde están las semillas de cada uno.
set(semillas_lectura "${CMAKE_CURRENT_LIST_DIR}/semillas/lectura")
set(semillas_dialogo "${PROJECT_SOURCE_DIR}/tests/transcripciones")
set(semillas_producto "${CMAKE_CURRENT_LIST_DIR}/semillas/producto")
