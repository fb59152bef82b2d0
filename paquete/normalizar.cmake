# Lo ejecuta CPack tras hacer cada paquete (CPACK_POST_BUILD_SCRIPTS),
# antes de copiarlo a la compilación y de escribir su suma: rehace lo que
# el CPack de CMake 3.25 deja depender de quien empaqueta, para que el mismo
# commit dé los mismos bytes con cualquier umask, usuario, sistema de
# ficheros y carpeta. Los permisos de lo que llevan el tar.gz y el zip ya
# los puso preparar.cmake; los del paquete de Debian, que se rehace entero,
# se ponen aquí.
# - El tar.gz: CPack escribe sus entradas en el orden en que el sistema de
#   ficheros lista cada carpeta (en tmpfs, el inverso al de disco) y con el
#   usuario de quien empaqueta. Se rehace con GNU tar, por nombre y de root.
# - El zip: lo mismo, y sus campos «ux» dicen el uid y el gid. Se rehace con
#   cmake -E tar en orden de nombre, y esos campos se ponen a 0 (root).
# - El paquete de Debian: CPack da a los miembros de su ar los permisos que
#   deja la umask (0664 con 002) y cuenta en Installed-Size el tamaño de las
#   carpetas, que depende del sistema de ficheros (4 KiB en ext4, unos
#   bytes en tmpfs). Se rehace con dpkg-deb, con Installed-Size calculado
#   como dpkg-gencontrol.
# La fecha de todo es SOURCE_DATE_EPOCH (paquete/cpack.cmake).
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/permisos.cmake")

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "sin SOURCE_DATE_EPOCH, que pone paquete/cpack.cmake")
endif()
set(fecha "$ENV{SOURCE_DATE_EPOCH}")

# ejecutar(ORDEN...): la ejecuta y falla con ella.
function(ejecutar)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE estado)
  if(NOT estado EQUAL 0)
    list(JOIN ARGV " " orden)
    message(FATAL_ERROR "falló (${estado}): ${orden}")
  endif()
endfunction()

# entero(HEX DESDE BYTES VARIABLE): el entero sin signo, little-endian, de
# BYTES bytes de HEX (un fichero leído con file(READ ... HEX)) desde el byte
# DESDE (una expresión de math).
function(entero hex desde bytes variable)
  math(EXPR inicio "2 * (${desde})")
  math(EXPR largo "2 * ${bytes}")
  string(SUBSTRING "${hex}" ${inicio} ${largo} crudo)
  set(al_reves "")
  foreach(i RANGE 0 ${largo} 2)
    if(i LESS largo)
      string(SUBSTRING "${crudo}" ${i} 2 byte)
      string(PREPEND al_reves "${byte}")
    endif()
  endforeach()
  math(EXPR valor "0x${al_reves}")
  set(${variable} ${valor} PARENT_SCOPE)
endfunction()

# sin_dueno_en_ux(HEX ZIP DESDE LARGO): en los campos extra de ZIP entre los
# bytes DESDE y DESDE + LARGO, el uid y el gid de cada «ux» (0x7875, versión
# 1) a 0, escribiendo sus bytes en su sitio.
function(sin_dueno_en_ux hex zip desde largo)
  math(EXPR fin "${desde} + ${largo}")
  set(i ${desde})
  while(i LESS fin)
    entero("${hex}" ${i} 2 id)
    entero("${hex}" "${i} + 2" 2 tamano)
    math(EXPR datos "${i} + 4")
    if(id EQUAL 30837)  # 0x7875
      entero("${hex}" ${datos} 1 version)
      if(NOT version EQUAL 1)
        message(FATAL_ERROR "${zip}: un campo ux de versión ${version}")
      endif()
      math(EXPR k "${datos} + 1")
      foreach(cual uid gid)
        entero("${hex}" ${k} 1 n)
        math(EXPR k "${k} + 1")
        ejecutar(dd if=/dev/zero "of=${zip}" bs=1 seek=${k} count=${n} conv=notrunc
          status=none)
        math(EXPR k "${k} + ${n}")
      endforeach()
    endif()
    math(EXPR i "${datos} + ${tamano}")
  endwhile()
endfunction()

foreach(paquete IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(carpeta "${paquete}" DIRECTORY)
  if(CPACK_GENERATOR STREQUAL "TGZ")
    # Con la carpeta de arriba, que CPack no escribe: al desempaquetar
    # también ella es 0755.
    get_filename_component(padre "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
    get_filename_component(arriba "${CPACK_TEMPORARY_DIRECTORY}" NAME)
    ejecutar(tar --create --file "${paquete}.tar" --directory "${padre}" --format=gnu
      --sort=name --owner=0 --group=0 --numeric-owner "--mtime=@${fecha}" "${arriba}")
    file(REMOVE "${paquete}")
    ejecutar(gzip -9n "${paquete}.tar")
    file(RENAME "${paquete}.tar.gz" "${paquete}")
  elseif(CPACK_GENERATOR STREQUAL "ZIP")
    file(GLOB nombres RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
    list(SORT nombres)
    foreach(nombre IN LISTS nombres)
      if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${nombre}")
        message(FATAL_ERROR "el zip no lleva carpetas: ${nombre}")
      endif()
    endforeach()
    file(REMOVE "${paquete}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${paquete}" --format=zip -- ${nombres}
      WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
    # El directorio central, desde el final del zip (sin comentario): cada
    # entrada, con su campo extra y el de su cabecera local.
    file(READ "${paquete}" hex HEX)
    string(LENGTH "${hex}" largo)
    math(EXPR final "${largo} / 2 - 22")
    entero("${hex}" ${final} 4 firma)
    if(NOT firma EQUAL 101010256)  # PK\5\6
      message(FATAL_ERROR "${paquete}: sin el final del directorio central donde se espera")
    endif()
    entero("${hex}" "${final} + 10" 2 entradas)
    entero("${hex}" "${final} + 16" 4 central)
    foreach(n RANGE 1 ${entradas})
      entero("${hex}" "${central} + 28" 2 nombre)
      entero("${hex}" "${central} + 30" 2 extra)
      entero("${hex}" "${central} + 32" 2 comentario)
      entero("${hex}" "${central} + 42" 4 cabecera)
      math(EXPR i "${central} + 46 + ${nombre}")
      sin_dueno_en_ux("${hex}" "${paquete}" ${i} ${extra})
      entero("${hex}" "${cabecera} + 26" 2 nombre_local)
      entero("${hex}" "${cabecera} + 28" 2 extra_local)
      math(EXPR i "${cabecera} + 30 + ${nombre_local}")
      sin_dueno_en_ux("${hex}" "${paquete}" ${i} ${extra_local})
      math(EXPR central "${central} + 46 + ${nombre} + ${extra} + ${comentario}")
    endforeach()
  elseif(CPACK_GENERATOR STREQUAL "DEB")
    set(raiz "${carpeta}/normalizado")
    file(REMOVE_RECURSE "${raiz}")
    ejecutar(dpkg-deb --raw-extract "${paquete}" "${raiz}")
    normalizar_permisos("${raiz}")
    # Installed-Size como dpkg-gencontrol: cada fichero en KiB redondeados
    # hacia arriba, y cada carpeta, 1.
    file(GLOB_RECURSE todo LIST_DIRECTORIES true "${raiz}/*")
    set(kib 0)
    foreach(ruta IN LISTS todo)
      file(RELATIVE_PATH relativa "${raiz}" "${ruta}")
      if(relativa MATCHES "^DEBIAN(/|$)")
        continue()
      elseif(IS_DIRECTORY "${ruta}")
        math(EXPR kib "${kib} + 1")
      else()
        file(SIZE "${ruta}" bytes)
        math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
      endif()
    endforeach()
    file(READ "${raiz}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n"
      nuevo "${control}")
    if(nuevo STREQUAL control AND NOT control MATCHES "\nInstalled-Size: ${kib}\n")
      message(FATAL_ERROR "${raiz}/DEBIAN/control sin Installed-Size")
    endif()
    file(WRITE "${raiz}/DEBIAN/control" "${nuevo}")
    file(REMOVE "${paquete}")
    ejecutar(dpkg-deb --root-owner-group -Zgzip -z9 --build "${raiz}" "${paquete}")
    file(REMOVE_RECURSE "${raiz}")
  endif()
endforeach()
