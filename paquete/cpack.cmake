# Lo lee cpack con cada generador (CPACK_PROJECT_CONFIG_FILE), antes de
# empaquetar.

# La fecha de cada fichero de los paquetes es la del último commit, no la de
# quien empaqueta: dos clones del mismo commit dan los mismos bytes. CPack la
# toma de SOURCE_DATE_EPOCH (también dpkg, gzip, tar...); si quien empaqueta
# ya la dio, esa.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_CMATRIZ_FUENTE}" log -1 --format=%ct
    OUTPUT_VARIABLE fecha OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE estado)
  if(NOT estado EQUAL 0 OR NOT fecha MATCHES "^[0-9]+$")
    message(FATAL_ERROR "sin la fecha del último commit de ${CPACK_CMATRIZ_FUENTE} "
      "(git log): empaquete desde un clon, o dé SOURCE_DATE_EPOCH")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${fecha}")
endif()
# El zip guarda además la hora local (la de MS-DOS): la de UTC, sea cual sea
# la zona de quien empaqueta.
set(ENV{TZ} UTC)

# El tar.gz, con todo en una carpeta con su nombre; el zip, en su raíz.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

# El paquete de Debian de otra máquina: dpkg-shlibdeps mira el programa con
# las herramientas de su arquitectura (paquete/debian.cmake).
if(CPACK_GENERATOR STREQUAL "DEB" AND DEFINED CPACK_CMATRIZ_COMPARTIDAS)
  set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
