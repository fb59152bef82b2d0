# Lo ejecuta CPack con lo ya instalado en su carpeta de trabajo, antes de
# hacer cada paquete. Con el programa van los avisos y las licencias de lo
# que lleva dentro de otras bibliotecas (CPACK_CMATRIZ_LLEVA, de
# CMakeLists.txt), tomados de los ficheros de Debian de la máquina que
# empaqueta: en el zip y el tar.gz, en AVISOS junto a LICENSE; en el paquete
# de Debian, en su copyright, con el texto de LICENSE. Al de Debian, además,
# lo que pide su política y no hace cmake --install: la página de manual, el
# README y el registro de cambios comprimidos con gzip -9n (sin nombre ni
# fecha: el mismo .gz cada vez) y, para otra máquina, la dependencia de su
# biblioteca de C.
cmake_policy(VERSION 3.25)

# paquete_de(RUTA VARIABLE): el paquete de Debian instalado que tiene RUTA
# (tal cual o sin enlaces simbólicos: /lib32 es /usr/lib32), con su
# arquitectura si la dice dpkg («libc6-dev:amd64»).
function(paquete_de ruta variable)
  file(REAL_PATH "${ruta}" real)
  foreach(candidata IN ITEMS "${ruta}" "${real}")
    execute_process(COMMAND dpkg-query -S "${candidata}" RESULT_VARIABLE estado
      OUTPUT_VARIABLE salida ERROR_QUIET)
    if(estado EQUAL 0 AND salida MATCHES "^([^, ]+): ")
      set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "ningún paquete de Debian tiene ${ruta}: los avisos de lo que lleva "
    "el programa se toman de los ficheros de Debian")
endfunction()

# campos(PAQUETE VARIABLE): «NOMBRE VERSIÓN» y, en VARIABLE_FUENTE, el
# paquete fuente y su versión como los pide apt-get source, «FUENTE=VERSIÓN».
function(campos paquete variable)
  execute_process(COMMAND dpkg-query -W
      "-f=\${Package} \${Version}\\t\${source:Package}=\${source:Version}" "${paquete}"
    OUTPUT_VARIABLE salida COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\t" ";" salida "${salida}")
  list(GET salida 0 nombre)
  list(GET salida 1 fuente)
  set(${variable} "${nombre}" PARENT_SCOPE)
  set(${variable}_FUENTE "${fuente}" PARENT_SCOPE)
endfunction()

# De cada paquete que instaló lo que el programa lleva: su clase (glibc, la
# de ejecución de GCC o la de mingw-w64), su nombre y versión, su fuente y
# su copyright. Un paquete que no es de ninguna clase para el empaquetado:
# alguien debe decir antes qué aviso lleva.
set(clases)
set(copyrights)
foreach(biblioteca IN LISTS CPACK_CMATRIZ_LLEVA)
  if(NOT IS_ABSOLUTE "${biblioteca}")
    message(FATAL_ERROR "el compilador no encuentra ${biblioteca}")
  endif()
  paquete_de("${biblioteca}" paquete)
  string(REGEX REPLACE ":.*" "" sin_arquitectura "${paquete}")
  if(paquete MATCHES "^libc6-dev")
    set(clase glibc)
  elseif(paquete MATCHES "^(lib(32|64|x32)?(stdc\\+\\+|gcc)|g(cc|\\+\\+)-mingw-w64)")
    set(clase gcc)
  elseif(paquete MATCHES "^mingw-w64")
    set(clase mingw)
  else()
    message(FATAL_ERROR "el programa lleva ${biblioteca}, del paquete ${paquete}: "
      "paquete/preparar.cmake no dice qué aviso lleva")
  endif()
  campos("${paquete}" nombre)
  list(APPEND clases ${clase})
  list(APPEND paquetes_${clase} "${nombre}")
  list(APPEND fuentes_${clase} "${nombre_FUENTE}")
  file(REAL_PATH "/usr/share/doc/${sin_arquitectura}/copyright" copyright)
  list(APPEND copyrights "${copyright}")
  list(APPEND copyrights_${clase} "${copyright}")
endforeach()
list(REMOVE_DUPLICATES clases)
list(REMOVE_DUPLICATES copyrights)
foreach(clase IN LISTS clases)
  list(REMOVE_DUPLICATES paquetes_${clase})
  list(REMOVE_DUPLICATES fuentes_${clase})
  list(JOIN paquetes_${clase} ", " paquetes_${clase})
  list(JOIN fuentes_${clase} ", " fuentes_${clase})
endforeach()

# Lo que dice LICENSE: su línea de copyright y, desde «Permission», el texto
# de la licencia.
file(READ "${CPACK_CMATRIZ_FUENTE}/LICENSE" licencia)
string(FIND "${licencia}" "\nPermission is hereby granted" inicio)
if(NOT licencia MATCHES "\nCopyright \\(c\\) ([^\n]+)\n" OR inicio EQUAL -1)
  message(FATAL_ERROR "${CPACK_CMATRIZ_FUENTE}/LICENSE no es la licencia MIT de siempre")
endif()
set(copyright_propio "${CMAKE_MATCH_1}")
math(EXPR inicio "${inicio} + 1")
string(SUBSTRING "${licencia}" ${inicio} -1 texto_mit)

if(CPACK_GENERATOR STREQUAL "DEB")
  include("${CMAKE_CURRENT_LIST_DIR}/preparar-debian.cmake")
  return()
endif()

# El zip y el tar.gz: AVISOS junto a LICENSE y el README.
set(textos_glibc LGPL-2.1)
set(textos_gcc GPL-3)
set(descripcion_glibc "glibc, la biblioteca de C de GNU: LGPL-2.1 o posterior")
set(descripcion_gcc "libstdc++ y libgcc, las bibliotecas de ejecución de GCC: GPL-3
  o posterior, con la excepción de la biblioteca de ejecución de GCC 3.1,
  que deja distribuir el programa con la licencia que se quiera")
set(descripcion_mingw "el entorno de ejecución de mingw-w64, con winpthreads: ZPL-2.1,
  MIT (Expat) y otras licencias libres, cada una en su aviso")
set(avisos "cmatriz ${CPACK_PACKAGE_VERSION}: avisos de lo que lleva el programa

cmatriz es software libre, con la licencia MIT (el fichero LICENSE). El
programa de este paquete lleva dentro, enlazadas estáticamente, las partes
que usa de:
")
foreach(clase IN LISTS clases)
  string(APPEND avisos "
- ${descripcion_${clase}}.
  Paquetes de Debian: ${paquetes_${clase}}.
  Paquete fuente: ${fuentes_${clase}}.
")
endforeach()
if(glibc IN_LIST clases)
  string(APPEND avisos "
Sobre glibc y la LGPL-2.1 (su sección 6): el fuente de cmatriz es el de su
repositorio, con la licencia MIT; el de esa glibc, el del paquete fuente
de Debian nombrado arriba (apt-get source ${fuentes_glibc}).
Si no lo encuentra, se lo dan los mantenedores de cmatriz, durante tres
años desde esta versión: ${CPACK_PACKAGE_CONTACT}.
Para enlazar cmatriz con una glibc cambiada, instalada por ejemplo en
/opt/glibc, en la carpeta del fuente de cmatriz:

    cmake --preset programa -DCMAKE_EXE_LINKER_FLAGS=\"-B/opt/glibc/lib -L/opt/glibc/lib\"
    cmake --build --preset programa

deja en build/programa/cmatriz el programa enlazado con ella. El preset
debian lo compila enlazado dinámicamente, con la glibc del sistema en que
se ejecute.
")
endif()
string(APPEND avisos "
Siguen los avisos y las licencias de esos paquetes, como Debian los instala
con ellos, y los textos de las licencias que nombran.
")
foreach(copyright IN LISTS copyrights)
  file(READ "${copyright}" texto)
  string(APPEND avisos "\n\n==== ${copyright}\n\n${texto}")
endforeach()
foreach(clase IN LISTS clases)
  foreach(comun IN LISTS textos_${clase})
    file(READ "/usr/share/common-licenses/${comun}" texto)
    string(APPEND avisos "\n\n==== /usr/share/common-licenses/${comun}\n\n${texto}")
  endforeach()
endforeach()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(doc "${CPACK_TEMPORARY_DIRECTORY}")
else()
  set(doc "${CPACK_TEMPORARY_DIRECTORY}/share/doc/cmatriz")
endif()
if(NOT EXISTS "${doc}/LICENSE")
  message(FATAL_ERROR "falta ${doc}/LICENSE en lo instalado")
endif()
file(WRITE "${doc}/AVISOS" "${avisos}")
file(CHMOD "${doc}/AVISOS" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
