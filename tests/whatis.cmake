# La línea de la sección NOMBRE de la página (PAGINA) se lee en whatis y en
# apropos como en la página compuesta: man-db (MANDB, WHATIS) la toma al
# hacer su índice con sus propias reglas, que no entienden cualquier
# secuencia de roff (\(mu se perdía) ni escriben lo que no es ASCII en la
# configuración regional C. Su texto tras «cmatriz - » debe ser el que
# muestra GROFF, en es_ES.UTF-8 y en C. El índice, en una carpeta nueva bajo
# TEMPORAL.
cmake_policy(VERSION 3.25)
file(MAKE_DIRECTORY "${TEMPORAL}")
execute_process(COMMAND mktemp -d "${TEMPORAL}/XXXXXX"
  OUTPUT_VARIABLE TEMPORAL OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# La línea de NOMBRE compuesta, en UTF-8 y sin cortes.
execute_process(COMMAND "${GROFF}" -man -Tutf8 -P-cbou -rLL=300n "${PAGINA}"
  OUTPUT_VARIABLE compuesta COMMAND_ERROR_IS_FATAL ANY)
if(NOT compuesta MATCHES "\nNOMBRE\n +cmatriz [^ ]+ ([^\n]+)\n")
  message(FATAL_ERROR "la página compuesta no tiene la línea «cmatriz - ...» en NOMBRE:\n${compuesta}")
endif()
set(esperada "${CMAKE_MATCH_1}")

file(MAKE_DIRECTORY "${TEMPORAL}/man/man1")
file(COPY_FILE "${PAGINA}" "${TEMPORAL}/man/man1/cmatriz.1")
execute_process(COMMAND "${MANDB}" -q -c "${TEMPORAL}/man" COMMAND_ERROR_IS_FATAL ANY)
set(fallos "")
foreach(regional IN ITEMS es_ES.UTF-8 C)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=LC_ALL --unset=LC_CTYPE
      --unset=LANGUAGE "LANG=${regional}" "${WHATIS}" -M "${TEMPORAL}/man" cmatriz
    OUTPUT_VARIABLE linea RESULT_VARIABLE estado OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT estado EQUAL 0 OR NOT linea MATCHES "^cmatriz \\(1\\) +- (.*)$"
     OR NOT CMAKE_MATCH_1 STREQUAL esperada)
    string(APPEND fallos "whatis con LANG=${regional}: «${linea}»\n")
  endif()
endforeach()
if(fallos)
  message(FATAL_ERROR "la página dice en NOMBRE «${esperada}», pero\n${fallos}")
endif()
file(REMOVE_RECURSE "${TEMPORAL}")
message(STATUS "whatis cmatriz: ${esperada}")
