# La parte del paquete de Debian de preparar.cmake, que la incluye con lo
# que ya sabe: las clases de lo que lleva el programa (clases), sus paquetes
# y sus copyright, y el texto de LICENSE (copyright_propio, texto_mit).
if(NOT CPACK_CMATRIZ_DEBIAN)
  message(FATAL_ERROR "el paquete de Debian se hace de una compilación con CMATRIZ_DEBIAN "
    "(preset debian o debian-MAQUINA): su programa, enlazado dinámicamente")
endif()
if(glibc IN_LIST clases OR mingw IN_LIST clases)
  message(FATAL_ERROR "el programa del paquete de Debian no puede llevar dentro ${clases}")
endif()
set(raiz "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${raiz}/share/doc/cmatriz")
set(pagina "${raiz}/share/man/man1/cmatriz.1")
foreach(necesario "${doc}/README.md" "${doc}/LICENSE" "${pagina}")
  if(NOT EXISTS "${necesario}")
    message(FATAL_ERROR "falta ${necesario} en lo instalado")
  endif()
endforeach()

# comprimir(ORIGEN DESTINO): DESTINO.gz con los permisos de un fichero de
# datos.
function(comprimir origen destino)
  execute_process(COMMAND gzip -9n -c "${origen}" OUTPUT_FILE "${destino}.gz"
    COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${destino}.gz" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

comprimir("${pagina}" "${pagina}")
comprimir("${doc}/README.md" "${doc}/README.md")
comprimir("${CMAKE_CURRENT_LIST_DIR}/changelog" "${doc}/changelog")
# La licencia va en el copyright, como la pide Debian, y no aparte.
file(REMOVE "${pagina}" "${doc}/README.md" "${doc}/LICENSE")

# como_campo(TEXTO VARIABLE): TEXTO como las líneas de continuación de un
# campo del copyright: cada una tras un blanco, y las vacías como « .».
function(como_campo texto variable)
  string(REGEX REPLACE "\n+$" "" texto "${texto}")
  string(REPLACE "\n" "\n " texto " ${texto}")
  string(REGEX REPLACE "\n +\n" "\n .\n" texto "${texto}")
  string(REGEX REPLACE "\n +\n" "\n .\n" texto "${texto}")
  string(REGEX REPLACE "[ \t]+\n" "\n" texto "${texto}")
  set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# tramo(TEXTO DESDE HASTA VARIABLE): de TEXTO, desde la línea que empieza por
# DESDE hasta la que termina en HASTA, esta incluida.
function(tramo texto desde hasta variable)
  string(FIND "${texto}" "\n${desde}" inicio)
  if(inicio EQUAL -1)
    message(FATAL_ERROR "el copyright de GCC de esta Debian no tiene «${desde}»")
  endif()
  math(EXPR inicio "${inicio} + 1")
  string(SUBSTRING "${texto}" ${inicio} -1 texto)
  string(FIND "${texto}" "${hasta}\n" fin)
  if(fin EQUAL -1)
    message(FATAL_ERROR "el copyright de GCC de esta Debian no tiene «${hasta}»")
  endif()
  string(LENGTH "${hasta}" largo)
  math(EXPR fin "${fin} + ${largo}")
  string(SUBSTRING "${texto}" 0 ${fin} texto)
  set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# El copyright, en el formato legible por máquina de Debian. Su línea Format,
# la que nombra ese formato, se toma de la de dpkg (que está en toda máquina
# Debian), como la escribe la Debian que empaqueta. Nuestros ficheros, con el
# texto de LICENSE; las bibliotecas de ejecución de GCC, que el programa
# lleva dentro, con su licencia: de su copyright de Debian, su aviso de
# copyright y de licencia y el texto de su excepción, y dónde está en Debian
# el de la GPL-3.
set(formatoDeDpkg /usr/share/doc/dpkg/copyright)
file(STRINGS "${formatoDeDpkg}" formato REGEX "^Format: " LIMIT_COUNT 1)
if(NOT formato)
  message(FATAL_ERROR "sin la línea Format de ${formatoDeDpkg}: ¿es esta una máquina Debian?")
endif()
como_campo("${texto_mit}" mit)
set(copyright "${formato}
Upstream-Name: cmatriz
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
")
if(gcc IN_LIST clases)
  list(GET copyrights_gcc 0 deGcc)
  file(READ "${deGcc}" deGcc)
  tramo("${deGcc}" "GCC is Copyright" "for more details." gcc_aviso)
  tramo("${deGcc}" "GCC RUNTIME LIBRARY EXCEPTION" "requirements of the license of GCC." gcc_excepcion)
  como_campo("${gcc_aviso}

En Debian, el texto de la GPL versión 3 está en
/usr/share/common-licenses/GPL-3.

${gcc_excepcion}" gcc_texto)
  string(APPEND copyright "Comment:
 /usr/bin/cmatriz está enlazado dinámicamente con la biblioteca de C
 (libc6), y lleva dentro, enlazadas estáticamente, las partes que usa de
 libstdc++ y libgcc, las bibliotecas de ejecución de GCC, con su licencia:
 la GPL-3 o posterior con la excepción de la biblioteca de ejecución de GCC
 3.1. Son de ${paquetes_gcc}
 (paquete fuente ${fuentes_gcc}).
License: Expat and GPL-3+ with GCC-exception-3.1 exception
")
endif()
string(APPEND copyright "
Files: *
Copyright: ${copyright_propio}
License: Expat
${mit}
")
if(gcc IN_LIST clases)
  string(APPEND copyright "
License: GPL-3+ with GCC-exception-3.1 exception
${gcc_texto}
")
endif()
file(WRITE "${doc}/copyright" "${copyright}")
file(CHMOD "${doc}/copyright" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# El programa de otra máquina: dpkg-shlibdeps encuentra su biblioteca de C
# (CPACK_CMATRIZ_LIBC, en la carpeta que le da debian.cmake), que es de
# libc6-ARQUITECTURA-cross o de libc6-i386 y no de libc6. Su dependencia es
# la del fichero shlibs de ese paquete, que Debian hace de la misma glibc,
# con el paquete de esa arquitectura, libc6. dpkg-shlibdeps lee
# debian/shlibs.local en la carpeta en que CPack lo ejecuta, la de trabajo.
if(DEFINED CPACK_CMATRIZ_LIBC)
  paquete_de("${CPACK_CMATRIZ_LIBC}" libc)
  execute_process(COMMAND dpkg-query --control-show "${libc}" shlibs
    OUTPUT_VARIABLE shlibs COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "(^|\n)udeb:[^\n]*" "" shlibs "${shlibs}")
  string(REGEX REPLACE "libc6[-a-z0-9]*(:[a-z0-9]+)?" "libc6" shlibs "${shlibs}")
  if(NOT shlibs MATCHES "(^|\n)libc 6 libc6 \\(>= [0-9.]+\\)")
    message(FATAL_ERROR "el shlibs de ${libc} no dice la dependencia de libc.so.6:\n${shlibs}")
  endif()
  file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local" "${shlibs}")
endif()
