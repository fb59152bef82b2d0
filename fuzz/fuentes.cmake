# Las fuentes de cada objetivo de fuzz/, para libFuzzer (fuzz/CMakeLists.txt)
# y para repetir sus semillas como pruebas (fuzz/semillas.cmake). Los dos
# primeros usan la consola de verdad con la plataforma del fuzzer.
set(_fuzz "${CMAKE_CURRENT_LIST_DIR}")
set(_src "${CMAKE_CURRENT_LIST_DIR}/../src")
# La precisión de la x87 durante from_chars, la de cada sistema.
if(WIN32)
  set(_precision "${_src}/win/Precision.cpp")
else()
  set(_precision "${_src}/unix/Precision.cpp")
endif()
set(fuentes_fuzz_lectura
  "${_fuzz}/LeerNumero_fuzz.cpp" "${_fuzz}/PlataformaDeFuzz.cpp"
  "${_src}/Consola.cpp" "${_src}/Numero.cpp" "${_precision}")
set(fuentes_fuzz_dialogo
  "${_fuzz}/Dialogo_fuzz.cpp" "${_fuzz}/PlataformaDeFuzz.cpp"
  "${_src}/Consola.cpp" "${_src}/Complejo.cpp" "${_precision}"
  "${_src}/Extendido.cpp" "${_src}/Numero.cpp" "${_src}/CMatriz.cpp"
  "${_src}/MainCMatriz.cpp")
set(fuentes_fuzz_producto "${_fuzz}/Producto_fuzz.cpp" "${_src}/Extendido.cpp")

# El objetivo `nombre` con las fuentes del fuzzer `fuzzer`.
function(cmatriz_objetivo_fuzz nombre fuzzer)
  add_executable(${nombre} ${fuentes_fuzz_${fuzzer}} ${ARGN})
  # tests/: la referencia exacta del producto (ProductoExacto.h).
  target_include_directories(${nombre} PRIVATE "${_src}" "${_fuzz}" "${_fuzz}/../tests")
  target_link_libraries(${nombre} PRIVATE cmatriz_opciones)
  if(fuzzer STREQUAL "dialogo")
    # main del diálogo, con otro nombre.
    set_source_files_properties("${_src}/MainCMatriz.cpp" TARGET_DIRECTORY ${nombre}
      PROPERTIES COMPILE_DEFINITIONS main=DialogoCompleto)
  endif()
endfunction()
