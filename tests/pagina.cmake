# El ejemplo de la página de manual (PAGINA) es byte a byte el de la
# transcripción TRANSCRIPCION: su orden da la entrada NOMBRE.entrada, y lo
# que muestra como salida es NOMBRE.salida y lo que escribe PROGRAMA con esa
# orden. El ejemplo es el primer bloque .EX ... .EE de la sección EJEMPLO:
# una línea «$ orden» y después la salida. Con GROFF, además, la página
# compuesta muestra la orden y la salida como las muestra un terminal, con
# los tabuladores cada 8 columnas, y no corta ninguna palabra a ningún ancho
# (groff cortaría el castellano con las reglas del inglés). Y la fuente de
# la página va en ASCII. Las ejecuciones, en una carpeta nueva bajo
# TEMPORAL: dos pruebas a la vez no se pisan.
cmake_policy(VERSION 3.25)
file(READ "${PAGINA}" hex HEX)
string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
list(FILTER bytes INCLUDE REGEX "^[89a-f]")
if(bytes)
  message(FATAL_ERROR "${PAGINA}: su fuente no es ASCII (bytes ${bytes})")
endif()
file(READ "${PAGINA}" pagina)
string(FIND "${pagina}" "\n.SH EJEMPLO\n" seccion)
if(seccion EQUAL -1)
  message(FATAL_ERROR "${PAGINA}: no tiene sección EJEMPLO")
endif()
string(SUBSTRING "${pagina}" ${seccion} -1 pagina)
string(FIND "${pagina}" "\n.EX\n" inicio)
string(FIND "${pagina}" "\n.EE\n" fin)
if(inicio EQUAL -1 OR fin LESS inicio)
  message(FATAL_ERROR "${PAGINA}: la sección EJEMPLO no tiene su bloque .EX ... .EE")
endif()
math(EXPR inicio "${inicio} + 5")
math(EXPR largo "${fin} + 1 - ${inicio}")
string(SUBSTRING "${pagina}" ${inicio} ${largo} bloque)
if(bloque MATCHES "(^|\n)[.']")
  message(FATAL_ERROR "${PAGINA}: una petición de roff dentro del ejemplo:\n${bloque}")
endif()

# El texto del bloque sin las secuencias de roff que usa: \e (la barra),
# \- (el guion), \(aq (el apóstrofo) y \& (nada: protege un blanco al final
# de una línea). Cualquier otra es un error: el texto ya no sería el que se
# ve.
set(texto "")
while(TRUE)
  string(FIND "${bloque}" "\\" barra)
  if(barra EQUAL -1)
    string(APPEND texto "${bloque}")
    break()
  endif()
  string(SUBSTRING "${bloque}" 0 ${barra} delante)
  string(APPEND texto "${delante}")
  string(SUBSTRING "${bloque}" ${barra} 4 secuencia)
  if(secuencia MATCHES "^\\\\\\(aq")
    string(APPEND texto "'")
    math(EXPR barra "${barra} + 4")
  elseif(secuencia MATCHES "^\\\\[-e&]")
    string(SUBSTRING "${secuencia}" 1 1 letra)
    if(letra STREQUAL "-")
      string(APPEND texto "-")
    elseif(letra STREQUAL "e")
      string(APPEND texto "\\")
    endif()
    math(EXPR barra "${barra} + 2")
  else()
    message(FATAL_ERROR "${PAGINA}: una secuencia de roff desconocida en el ejemplo: ${secuencia}")
  endif()
  string(SUBSTRING "${bloque}" ${barra} -1 bloque)
endwhile()

# La primera línea es la orden; las demás, la salida.
string(FIND "${texto}" "\n" fin_de_orden)
string(SUBSTRING "${texto}" 0 ${fin_de_orden} orden)
math(EXPR fin_de_orden "${fin_de_orden} + 1")
string(SUBSTRING "${texto}" ${fin_de_orden} -1 mostrada)
if(NOT orden MATCHES "^\\$ (.*cmatriz.*)$")
  message(FATAL_ERROR "${PAGINA}: el ejemplo no empieza por la orden «$ ... cmatriz»: ${orden}")
endif()
set(orden "${CMAKE_MATCH_1}")

# comparar(QUE OBTENIDO ESPERADO): si no son iguales byte a byte, los deja
# en TEMPORAL y falla con sus diferencias.
function(comparar que obtenido esperado)
  if(obtenido STREQUAL esperado)
    return()
  endif()
  file(WRITE "${TEMPORAL}/obtenido" "${obtenido}")
  file(WRITE "${TEMPORAL}/esperado" "${esperado}")
  execute_process(COMMAND diff -u "${TEMPORAL}/esperado" "${TEMPORAL}/obtenido")
  message(FATAL_ERROR "${que}: no es lo esperado (arriba, lo que cambia)")
endfunction()

# ejecutar(PROGRAMA SALIDA): la orden del ejemplo con PROGRAMA como cmatriz,
# y su salida estándar.
function(ejecutar programa salida)
  file(REMOVE_RECURSE "${TEMPORAL}/bin")
  file(MAKE_DIRECTORY "${TEMPORAL}/bin")
  file(CREATE_LINK "${programa}" "${TEMPORAL}/bin/cmatriz" SYMBOLIC)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${TEMPORAL}/bin:$ENV{PATH}"
      sh -c "${orden}"
    OUTPUT_FILE "${TEMPORAL}/salida" ERROR_VARIABLE errores RESULT_VARIABLE estado)
  if(NOT estado EQUAL 0 OR NOT errores STREQUAL "")
    message(FATAL_ERROR "${orden}: estado ${estado}\n${errores}")
  endif()
  file(READ "${TEMPORAL}/salida" leida)
  set(${salida} "${leida}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${TEMPORAL}")
execute_process(COMMAND mktemp -d "${TEMPORAL}/XXXXXX"
  OUTPUT_VARIABLE TEMPORAL OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
file(READ "${TRANSCRIPCION}.entrada" entrada)
file(READ "${TRANSCRIPCION}.salida" esperada)
comparar("la salida que muestra la página" "${mostrada}" "${esperada}")
# Con cat en lugar del programa, la orden da su entrada.
find_program(CAT cat REQUIRED)
ejecutar("${CAT}" dada)
comparar("la entrada que da la orden de la página" "${dada}" "${entrada}")
ejecutar("${PROGRAMA}" escrita)
comparar("lo que escribe el programa con la orden de la página" "${escrita}" "${mostrada}")

# como_en_un_terminal(TEXTO SALIDA): TEXTO con cada tabulador hasta la
# columna siguiente múltiplo de 8, sin los blancos del final de cada línea,
# y sangrado como el texto de una sección de la página compuesta.
function(como_en_un_terminal texto salida)
  set(visto "")
  set(linea "")
  string(LENGTH "${texto}" largo)
  math(EXPR ultimo "${largo} - 1")
  foreach(i RANGE ${ultimo})
    string(SUBSTRING "${texto}" ${i} 1 c)
    if(c STREQUAL "\t")
      string(LENGTH "${linea}" columna)
      math(EXPR blancos "8 - ${columna} % 8")
      string(REPEAT " " ${blancos} relleno)
      string(APPEND linea "${relleno}")
    elseif(c STREQUAL "\n")
      string(REGEX REPLACE " +$" "" linea "${linea}")
      if(NOT linea STREQUAL "")
        string(PREPEND linea "       ")
      endif()
      string(APPEND visto "${linea}\n")
      set(linea "")
    else()
      string(APPEND linea "${c}")
    endif()
  endforeach()
  set(${salida} "${visto}" PARENT_SCOPE)
endfunction()

if(GROFF)
  # El guion con que groff corta una palabra al final de una línea (U+2010),
  # a los anchos de los terminales corrientes y de uno estrecho.
  foreach(ancho 40 58 68 78 98 118)
    execute_process(COMMAND "${GROFF}" -man -Tutf8 -P-cbou -rLL=${ancho}n "${PAGINA}"
      OUTPUT_VARIABLE compuesta COMMAND_ERROR_IS_FATAL ANY)
    if(compuesta MATCHES "[^\n]*‐\n")
      message(FATAL_ERROR "a ${ancho} columnas la página corta una palabra: ${CMAKE_MATCH_0}")
    endif()
  endforeach()
  execute_process(COMMAND "${GROFF}" -man -Tutf8 -P-cbou -rLL=100n "${PAGINA}"
    OUTPUT_VARIABLE compuesta COMMAND_ERROR_IS_FATAL ANY)
  como_en_un_terminal("$ ${orden}\n${esperada}" visto)
  string(FIND "${compuesta}" "\n${visto}" donde)
  if(donde EQUAL -1)
    file(WRITE "${TEMPORAL}/compuesta" "${compuesta}")
    file(WRITE "${TEMPORAL}/vista" "${visto}")
    message(FATAL_ERROR "la página compuesta no muestra el ejemplo como un terminal: "
      "${TEMPORAL}/compuesta no contiene ${TEMPORAL}/vista")
  endif()
endif()
file(REMOVE_RECURSE "${TEMPORAL}")
message(STATUS "el ejemplo de la página es el de ${TRANSCRIPCION}")
