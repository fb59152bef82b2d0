# Las fuentes de cada objetivo de fuzz/, para libFuzzer (fuzz/CMakeLists.txt)
# y para repetir sus semillas como pruebas (fuzz/semillas.cmake). Los dos
# primeros usan la consola de verdad sobre el sistema de las pruebas
# (tests/SistemaDePrueba).
set(_fuzz "${CMAKE_CURRENT_LIST_DIR}")
set(_src "${CMAKE_CURRENT_LIST_DIR}/../src")
set(_tests "${CMAKE_CURRENT_LIST_DIR}/../tests")
# Lo de cada sistema: la consola de verdad lo enlaza, aunque el fuzzer no lo
# use.
if(WIN32)
  set(_sistema "${_src}/win/Precision.cpp" "${_src}/win/SistemaWindows.cpp")
else()
  set(_sistema "${_src}/unix/Precision.cpp" "${_src}/unix/SistemaPosix.cpp"
    "${_src}/unix/Tecla.cpp")
endif()
set(fuentes_fuzz_lectura
  "${_fuzz}/LeerNumero_fuzz.cpp" "${_tests}/SistemaDePrueba.cpp"
  "${_src}/Consola.cpp" "${_src}/Numero.cpp" ${_sistema})
set(fuentes_fuzz_dialogo
  "${_fuzz}/Dialogo_fuzz.cpp" "${_tests}/SistemaDePrueba.cpp"
  "${_src}/Consola.cpp" "${_src}/Complejo.cpp" "${_src}/Extendido.cpp"
  "${_src}/Numero.cpp" "${_src}/CMatriz.cpp" "${_src}/MainCMatriz.cpp" ${_sistema})
set(fuentes_fuzz_producto "${_fuzz}/Producto_fuzz.cpp" "${_src}/Extendido.cpp")

# El objetivo `nombre` con las fuentes del fuzzer `fuzzer`.
function(cmatriz_objetivo_fuzz nombre fuzzer)
  add_executable(${nombre} ${fuentes_fuzz_${fuzzer}} ${ARGN})
  # src/ y las carpetas de cada sistema; tests/: el sistema de las pruebas y
  # la referencia exacta del producto (ProductoExacto.h).
  target_include_directories(${nombre} PRIVATE "${_src}" "${_fuzz}" "${_tests}")
  target_link_libraries(${nombre} PRIVATE cmatriz_opciones)
  if(fuzzer STREQUAL "dialogo")
    # main del diálogo, con otro nombre: el fuzzer tiene el suyo.
    set_source_files_properties("${_src}/MainCMatriz.cpp" TARGET_DIRECTORY ${nombre}
      PROPERTIES COMPILE_DEFINITIONS main=DialogoCompleto)
  endif()
endfunction()
