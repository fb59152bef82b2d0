# Instala el programa en un prefijo nuevo y vacío bajo PREFIJO, y comprueba
# que queda en bin/ con su página de manual en share/man/man1/ y su licencia
# en share/doc/cmatriz/, que da la
# salida exacta del ejemplo y, si ESTATICO, que no necesita cargador
# dinámico (ningún INTERP entre sus cabeceras de programa). Un prefijo
# propio en cada ejecución: dos ejecuciones a la vez no se pisan.
file(MAKE_DIRECTORY "${PREFIJO}")
execute_process(COMMAND mktemp -d "${PREFIJO}/XXXXXX"
  OUTPUT_VARIABLE PREFIJO OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BINARIO}" --prefix "${PREFIJO}" --config "${CONFIG}"
  COMMAND_ERROR_IS_FATAL ANY)
set(programa "${PREFIJO}/bin/cmatriz")
foreach(instalado "${programa}" "${PREFIJO}/share/man/man1/cmatriz.1"
    "${PREFIJO}/share/doc/cmatriz/LICENSE")
  if(NOT EXISTS "${instalado}")
    message(FATAL_ERROR "no se instaló ${instalado}")
  endif()
endforeach()
execute_process(COMMAND "${programa}"
  INPUT_FILE "${TRANSCRIPCION}.entrada"
  OUTPUT_FILE "${PREFIJO}/salida" RESULT_VARIABLE estado)
file(READ "${TRANSCRIPCION}.salida" esperada)
file(READ "${PREFIJO}/salida" salida)
if(NOT estado EQUAL 0 OR NOT salida STREQUAL esperada)
  message(FATAL_ERROR "${programa}: estado ${estado}, salida:\n${salida}")
endif()
if(ESTATICO)
  execute_process(COMMAND "${READELF}" -lW "${programa}"
    OUTPUT_VARIABLE cabeceras COMMAND_ERROR_IS_FATAL ANY)
  if(NOT cabeceras MATCHES "Program Headers" OR cabeceras MATCHES "INTERP")
    message(FATAL_ERROR "${programa} no es estático:\n${cabeceras}")
  endif()
endif()
message(STATUS "instalado y probado: ${programa}")
file(REMOVE_RECURSE "${PREFIJO}")
