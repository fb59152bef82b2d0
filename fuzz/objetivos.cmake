# Los objetivos de fuzz/ y lo que enlazan, para libFuzzer (fuzz/CMakeLists.txt)
# y para repetir sus semillas como pruebas (fuzz/semillas.cmake). El de la
# lectura y el del diálogo usan la consola de verdad sobre el sistema de las
# pruebas; el del producto, la referencia exacta de tests/.
set(cmatriz_fuzzers lectura dialogo producto)
set(fuente_fuzz_lectura LeerNumero_fuzz.cpp)
set(fuente_fuzz_dialogo Dialogo_fuzz.cpp)
set(fuente_fuzz_producto Producto_fuzz.cpp)

# El objetivo `nombre` del fuzzer `fuzzer`, con las fuentes que se añadan.
function(cmatriz_objetivo_fuzz nombre fuzzer)
  add_executable(${nombre} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${fuente_fuzz_${fuzzer}}" ${ARGN})
  target_link_libraries(${nombre} PRIVATE cmatriz_sistema_de_prueba)
  if(fuzzer STREQUAL "dialogo")
    target_link_libraries(${nombre} PRIVATE cmatriz_dialogo)
  endif()
endfunction()
