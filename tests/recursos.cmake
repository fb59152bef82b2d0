# Los recursos del .exe (EXE), leídos del .exe mismo: su versión, con los
# números y los textos que muestra el Explorador (VERSION, DESCRIPCION, la
# línea de copyright de LICENSE), y su manifiesto, que es MANIFIESTO byte a
# byte (asInvoker, los cuatro supportedOS). wrestool (de icoutils) saca
# cada recurso tal cual está en el .exe; WINDRES, el de la compilación, dice
# los números de la versión. En una carpeta nueva bajo TEMPORAL.
cmake_policy(VERSION 3.25)
file(MAKE_DIRECTORY "${TEMPORAL}")
execute_process(COMMAND mktemp -d "${TEMPORAL}/XXXXXX"
  OUTPUT_VARIABLE TEMPORAL OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(fallos "")

# recurso(TIPO FICHERO): el recurso 1 de TIPO, en FICHERO.
function(recurso tipo fichero)
  execute_process(COMMAND "${WRESTOOL}" -x --raw --type=${tipo} --name=1 "${EXE}"
    OUTPUT_FILE "${fichero}" COMMAND_ERROR_IS_FATAL ANY)
  file(SIZE "${fichero}" tamano)
  if(tamano EQUAL 0)
    message(FATAL_ERROR "${EXE} no tiene el recurso ${tipo}")
  endif()
endfunction()

# El manifiesto.
recurso(24 "${TEMPORAL}/manifiesto")
file(READ "${TEMPORAL}/manifiesto" manifiesto)
file(READ "${MANIFIESTO}" esperado)
if(NOT manifiesto STREQUAL esperado)
  string(APPEND fallos "el manifiesto del .exe no es ${MANIFIESTO}:\n${manifiesto}\n")
endif()
string(REGEX MATCHALL "<supportedOS Id=\"{[-0-9a-f]+}\"/>" sistemas "${manifiesto}")
list(LENGTH sistemas cuantos)
if(NOT manifiesto MATCHES "level=\"asInvoker\"" OR NOT cuantos EQUAL 4)
  string(APPEND fallos "el manifiesto no pide asInvoker con cuatro supportedOS:\n${manifiesto}\n")
endif()

# Los textos de la versión, en UTF-16: pasados a UTF-8, cada nombre va
# seguido de su valor.
recurso(16 "${TEMPORAL}/version")
execute_process(COMMAND iconv -f UTF-16LE -t UTF-8 INPUT_FILE "${TEMPORAL}/version"
  OUTPUT_FILE "${TEMPORAL}/version.txt" COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${TEMPORAL}/version.txt" cadenas ENCODING UTF-8)
file(STRINGS "${LICENSE}" copyright REGEX "^Copyright " LIMIT_COUNT 1)
foreach(par IN ITEMS
    "FileDescription=${DESCRIPCION}" "FileVersion=${VERSION}" "ProductVersion=${VERSION}"
    "ProductName=cmatriz" "InternalName=cmatriz" "OriginalFilename=cmatriz.exe"
    "LegalCopyright=${copyright}. Licencia MIT.")
  string(FIND "${par}" "=" igual)
  string(SUBSTRING "${par}" 0 ${igual} nombre)
  math(EXPR igual "${igual} + 1")
  string(SUBSTRING "${par}" ${igual} -1 valor)
  list(FIND cadenas "${nombre}" i)
  set(leido "(no está)")
  if(NOT i EQUAL -1)
    math(EXPR i "${i} + 1")
    list(GET cadenas ${i} leido)
  endif()
  if(NOT leido STREQUAL valor)
    string(APPEND fallos "${nombre}: «${leido}», no «${valor}»\n")
  endif()
endforeach()

# Los números de la versión, como los lee windres del .exe.
execute_process(COMMAND "${WINDRES}" -i "${EXE}" -O rc
  OUTPUT_VARIABLE recursos COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "." ", " numeros "${VERSION}")
foreach(linea IN ITEMS "FILEVERSION ${numeros}, 0" "PRODUCTVERSION ${numeros}, 0"
    "VALUE \"Translation\", 0xc0a, 1200")
  if(NOT recursos MATCHES "\n *${linea}\n")
    string(APPEND fallos "sin «${linea}» en la versión:\n${recursos}\n")
  endif()
endforeach()

if(fallos)
  message(FATAL_ERROR "${fallos}")
endif()
file(REMOVE_RECURSE "${TEMPORAL}")
message(STATUS "${EXE}: versión ${VERSION} y manifiesto")
