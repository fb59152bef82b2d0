# Lo ejecuta CPack con lo ya instalado en su carpeta de trabajo, antes de
# hacer cada paquete. Con el programa van los avisos que piden las
# bibliotecas que lleva dentro (CPACK_CMATRIZ_LLEVA, de CMakeLists.txt),
# tomados de los ficheros de Debian de la máquina que empaqueta: en el zip y
# el tar.gz, en AVISOS junto a LICENSE; en el paquete de Debian, en su
# copyright, con el texto de LICENSE. Al de Debian, además, lo que pide su
# política y no hace cmake --install (preparar-debian.cmake); al zip, sus
# textos como los lee el Bloc de notas. Al final, los permisos de todo lo
# que llevan el zip y el tar.gz, sean cuales sean la umask y el usuario de
# quien empaqueta; lo demás que depende de ellos, y los permisos del paquete
# de Debian, los pone normalizar.cmake, tras hacer el paquete.
cmake_policy(VERSION 3.25)

# paquete_de(RUTA VARIABLE): el paquete de Debian instalado que tiene RUTA
# (tal cual, sin enlaces simbólicos o sin /usr delante: /lib32 es
# /usr/lib32, y dpkg puede conocer /usr/lib/X como /lib/X), con su
# arquitectura si la dice dpkg («libc6-dev:amd64»).
function(paquete_de ruta variable)
  file(REAL_PATH "${ruta}" real)
  string(REGEX REPLACE "^/usr/" "/" sin_usr "${real}")
  foreach(candidata IN ITEMS "${ruta}" "${real}" "${sin_usr}")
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

# copyright_de(PAQUETE VARIABLE): el texto del copyright que Debian instala
# con PAQUETE. Las imágenes mínimas no instalan /usr/share/doc
# (path-exclude en /etc/dpkg/dpkg.cfg.d/): sin él no se puede empaquetar.
function(copyright_de paquete variable)
  set(ruta "/usr/share/doc/${paquete}/copyright")
  if(NOT EXISTS "${ruta}")
    message(FATAL_ERROR "falta ${ruta}, de donde se toman los avisos y el formato del "
      "copyright: esta máquina no instala /usr/share/doc (mire path-exclude en "
      "/etc/dpkg/dpkg.cfg.d/, quítelo y reinstale ${paquete})")
  endif()
  file(READ "${ruta}" texto)
  set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# desde(TEXTO LINEA VARIABLE QUE): TEXTO desde la línea que empieza por
# LINEA. QUE dice de qué fichero es, para el error.
function(desde texto linea variable que)
  string(FIND "\n${texto}" "\n${linea}" inicio)
  if(inicio EQUAL -1)
    message(FATAL_ERROR "${que} no tiene «${linea}»")
  endif()
  string(SUBSTRING "${texto}" ${inicio} -1 texto)
  set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# tramo(TEXTO DESDE HASTA VARIABLE QUE): de TEXTO, desde la línea que empieza
# por DESDE hasta la que termina en HASTA, esta incluida.
function(tramo texto inicio hasta variable que)
  desde("${texto}" "${inicio}" texto "${que}")
  string(FIND "${texto}" "${hasta}\n" fin)
  if(fin EQUAL -1)
    message(FATAL_ERROR "${que} no tiene «${hasta}»")
  endif()
  string(LENGTH "${hasta}" largo)
  math(EXPR fin "${fin} + ${largo}")
  string(SUBSTRING "${texto}" 0 ${fin} texto)
  set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# parrafo(TEXTO CAMPO VARIABLE QUE): de TEXTO, un copyright en el formato de
# Debian, el párrafo cuya primera línea es CAMPO («Files: *»), hasta la
# línea vacía o el final.
function(parrafo texto campo variable que)
  desde("${texto}" "${campo}\n" texto "${que}")
  string(FIND "${texto}\n\n" "\n\n" fin)
  string(SUBSTRING "${texto}" 0 ${fin} texto)
  set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# campos(PAQUETE VARIABLE): «NOMBRE VERSIÓN» del paquete instalado.
function(campos paquete variable)
  execute_process(COMMAND dpkg-query -W "-f=\${Package} \${Version}" "${paquete}"
    OUTPUT_VARIABLE salida COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${salida}" PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/permisos.cmake")

# De cada paquete que instaló lo que el programa lleva: su clase (glibc, la
# de ejecución de GCC o la de mingw-w64), su nombre y versión y su
# copyright. Un paquete que no es de ninguna clase para el empaquetado:
# alguien debe decir antes qué aviso lleva.
set(clases)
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
  if(NOT DEFINED copyright_${clase})
    copyright_de("${sin_arquitectura}" copyright_${clase})
    set(de_${clase} "el copyright de ${sin_arquitectura}")
  endif()
endforeach()
list(REMOVE_DUPLICATES clases)
foreach(clase IN LISTS clases)
  list(REMOVE_DUPLICATES paquetes_${clase})
  list(JOIN paquetes_${clase} ", " paquetes_${clase})
endforeach()
# glibc estática no se empaqueta: su LGPL-2.1 (sección 6) pediría dar con el
# programa lo necesario para enlazarlo con otra glibc. El programa del
# tar.gz la usa del sistema (CMakeLists.txt).
if(glibc IN_LIST clases)
  message(FATAL_ERROR "el programa de esta compilación lleva glibc dentro (estático): "
    "los paquetes se hacen del preset programa (o programa-MÁQUINA), debian o mingw")
endif()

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

# De GCC, su aviso de copyright y el texto de su excepción.
if(gcc IN_LIST clases)
  tramo("${copyright_gcc}" "GCC is Copyright" "for more details." gcc_aviso "${de_gcc}")
  tramo("${copyright_gcc}" "GCC RUNTIME LIBRARY EXCEPTION"
    "requirements of the license of GCC." gcc_excepcion "${de_gcc}")
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  include("${CMAKE_CURRENT_LIST_DIR}/preparar-debian.cmake")
  return()
endif()

# El zip y el tar.gz: AVISOS junto a LICENSE y el README. Primero, qué lleva
# el programa y qué pide cada parte; después, los avisos que piden.
set(avisos "cmatriz ${CPACK_PACKAGE_VERSION}: avisos de lo que lleva el programa

cmatriz es software libre, con la licencia MIT (el fichero LICENSE). El
programa de este paquete lleva dentro, enlazadas estáticamente, partes de
otras bibliotecas:
")
if(gcc IN_LIST clases)
  string(APPEND avisos "
- libstdc++ y libgcc, las bibliotecas de ejecución de GCC: GPL-3 o
  posterior con la excepción de la biblioteca de ejecución de GCC 3.1, que
  deja distribuir un programa compilado con GCC con la licencia que se
  quiera y no le pone ninguna condición. Su aviso y el texto de la
  excepción van abajo solo para informar.
  De los paquetes de Debian ${paquetes_gcc}.
")
endif()
if(CPACK_GENERATOR STREQUAL "TGZ")
  string(APPEND avisos "
La biblioteca de C (glibc) no va dentro: el programa usa la del sistema.
")
endif()
if(mingw IN_LIST clases)
  # Lo que el .exe toma de mingw-w64, visto en el mapa de su enlace
  # (-Wl,-Map): su arranque (libmingw32.a y crt2.o, de mingw-w64-crt/crt),
  # de libmingwex.a la escritura y la lectura de números (mingw_pformat y
  # gdtoa) y más de mingw-w64-crt, y de libpthread.a, winpthreads. Cada
  # párrafo del copyright de Debian que los cubre, tal cual.
  set(parrafos_mingw "Files: *" "Files: mingw-w64-crt/gdtoa/*"
    "Files: mingw-w64-libraries/winpthreads/*"
    "Files: mingw-w64-libraries/winpthreads/include/pthread.h")
  string(APPEND avisos "
- el entorno de ejecución de mingw-w64, con winpthreads: su arranque es
  de dominio público, sin condiciones; lo demás que lleva (de
  mingw-w64-crt, con ZPL-2.1; gdtoa, con la licencia de Lucent; y
  winpthreads, con la MIT) pide que sus avisos acompañen al programa. Van
  abajo, tomados de su copyright de Debian.
  Del paquete de Debian ${paquetes_mingw}.
")
endif()
if(gcc IN_LIST clases)
  string(APPEND avisos "

==== GCC: libstdc++ y libgcc

${gcc_aviso}

El texto de la GPL versión 3 está en Debian en
/usr/share/common-licenses/GPL-3.

${gcc_excepcion}
")
endif()
if(mingw IN_LIST clases)
  string(APPEND avisos "

==== mingw-w64, de ${de_mingw}
")
  foreach(campo IN LISTS parrafos_mingw)
    parrafo("${copyright_mingw}" "${campo}" texto "${de_mingw}")
    string(APPEND avisos "\n${texto}\n")
    # Una licencia sin su texto en el párrafo lo tiene en el suyo propio.
    if(texto MATCHES "\nLicense: ([^\n ]+)$")
      parrafo("${copyright_mingw}" "License: ${CMAKE_MATCH_1}" texto "${de_mingw}")
      string(APPEND avisos "\n${texto}\n")
    endif()
  endforeach()
endif()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(doc "${CPACK_TEMPORARY_DIRECTORY}")
else()
  set(doc "${CPACK_TEMPORARY_DIRECTORY}/share/doc/cmatriz")
endif()
if(NOT EXISTS "${doc}/LICENSE")
  message(FATAL_ERROR "falta ${doc}/LICENSE en lo instalado")
endif()
file(WRITE "${doc}/AVISOS" "${avisos}")

# Los textos del zip, como los escribe el Bloc de notas: con CR LF (el de
# Windows 7 a 8.1, los que nombra el manifiesto del .exe, mostraría en una
# sola línea un fichero con LF) y en UTF-8 con su BOM (sin ella, ese Bloc de
# notas los lee como si fueran de la página de códigos de Windows, y las
# tildes no se ven).
if(CPACK_GENERATOR STREQUAL "ZIP")
  string(ASCII 239 187 191 bom)
  foreach(texto IN ITEMS README.md LICENSE AVISOS)
    file(READ "${doc}/${texto}" contenido)
    string(REPLACE "\r\n" "\n" contenido "${contenido}")
    string(REPLACE "\n" "\r\n" contenido "${contenido}")
    file(WRITE "${doc}/${texto}" "${bom}${contenido}")
  endforeach()
endif()
normalizar_permisos("${CPACK_TEMPORARY_DIRECTORY}")
