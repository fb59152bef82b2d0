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

# comprimir(ORIGEN DESTINO): DESTINO.gz.
function(comprimir origen destino)
  execute_process(COMMAND gzip -9n -c "${origen}" OUTPUT_FILE "${destino}.gz"
    COMMAND_ERROR_IS_FATAL ANY)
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

# El copyright, en el formato legible por máquina de Debian: el paquete
# entero es Expat, nuestros ficheros con el texto de LICENSE en su párrafo
# de licencia. Lo que GCC pone en todo programa que compila no pide nada
# (su excepción no pone condiciones), y va como comentario. La línea Format
# se toma del copyright de dpkg, que toda máquina Debian tiene: es la
# dirección del formato tal como la escribe la Debian que empaqueta (y que
# su lintian conoce), sin copiarla en el árbol.
copyright_de(dpkg deDpkg)
if(NOT deDpkg MATCHES "^(Format: [^\n]+)\n")
  message(FATAL_ERROR "el copyright de dpkg no empieza por su línea Format")
endif()
set(formato "${CMAKE_MATCH_1}")
como_campo("${texto_mit}" mit)
set(copyright "${formato}
Upstream-Name: cmatriz
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
License: Expat
")
if(gcc IN_LIST clases)
  string(APPEND copyright "Comment:
 /usr/bin/cmatriz está enlazado dinámicamente con la biblioteca de C
 (libc6) y las de ejecución de GCC (libstdc++6 y libgcc_s). Como todo
 programa compilado con GCC, lleva además lo que g++ pone en él (el
 arranque de crtbegin.o y crtend.o y, de libgcc.a, lo que no está en
 libgcc_s), de ${paquetes_gcc}: con la GPL-3 o posterior y la
 excepción de la biblioteca de ejecución de GCC 3.1, que no pone
 condiciones a un programa compilado con GCC.
")
endif()
string(APPEND copyright "
Files: *
Copyright: ${copyright_propio}
License: Expat

License: Expat
${mit}
")
file(WRITE "${doc}/copyright" "${copyright}")

# El programa de otra máquina: dpkg-shlibdeps encuentra sus bibliotecas
# compartidas (CPACK_CMATRIZ_COMPARTIDAS, en las carpetas que le da
# debian.cmake), que son de los paquetes -cross (o de libc6-i386) y no de
# los de esa arquitectura. Su dependencia es la del fichero shlibs de cada
# uno, que Debian hace de la misma fuente, con el nombre del paquete de esa
# arquitectura (libc6, libstdc++6, libgcc-s1). dpkg-shlibdeps lee
# debian/shlibs.local antes que nada (también antes que un fichero de
# símbolos), en la carpeta en que CPack lo ejecuta, la de trabajo.
if(DEFINED CPACK_CMATRIZ_COMPARTIDAS)
  set(locales "")
  foreach(compartida IN LISTS CPACK_CMATRIZ_COMPARTIDAS)
    paquete_de("${compartida}" paquete)
    execute_process(COMMAND dpkg-query --control-show "${paquete}" shlibs
      OUTPUT_VARIABLE shlibs COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(nombre "${compartida}" NAME)
    if(NOT nombre MATCHES "^(.+)\\.so\\.([0-9]+)$")
      message(FATAL_ERROR "${compartida}: no es BIBLIOTECA.so.N")
    endif()
    string(REPLACE "+" "\\+" biblioteca "${CMAKE_MATCH_1}")
    set(linea "(^|\n)${biblioteca} ${CMAKE_MATCH_2} [^\n]+")
    string(REGEX REPLACE "(^|\n)udeb:[^\n]*" "" shlibs "${shlibs}")
    string(REGEX REPLACE "(lib[-a-z0-9+]*[a-z0-9+])-[a-z0-9]+-cross(:[a-z0-9]+)?" "\\1" shlibs "${shlibs}")
    string(REPLACE "libc6-i386" "libc6" shlibs "${shlibs}")
    string(REGEX REPLACE ":[a-z0-9]+" "" shlibs "${shlibs}")
    if(NOT shlibs MATCHES "${linea}")
      message(FATAL_ERROR "el shlibs de ${paquete} no dice la dependencia de ${nombre}:\n${shlibs}")
    endif()
    string(APPEND locales "${shlibs}\n")
  endforeach()
  file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local" "${locales}")
endif()
