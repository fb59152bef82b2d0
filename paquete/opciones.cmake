# Las opciones de compilación y de enlace del programa del paquete de
# Debian (presets debian y debian-MAQUINA): las que da dpkg-buildflags (de
# dpkg-dev, que trae build-essential) en la máquina que compila. Se piden al
# configurar en vez de copiarlas aquí porque cambian de una versión de dpkg a
# otra y de una arquitectura a otra, como las de un paquete hecho con
# debian/rules. hardening=+all, si quien compila no pide otra cosa, añade a
# las de siempre (protección de la pila, fortify, relro) bindnow (-z now) y
# las demás que tenga esa Debian; PIE ya lo hace gcc sin que se le pida.
find_program(CMATRIZ_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CMATRIZ_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "el programa del paquete de Debian necesita dpkg-buildflags (paquete dpkg-dev)")
endif()
set(entorno)
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  list(APPEND entorno DEB_BUILD_MAINT_OPTIONS=hardening=+all)
endif()
# En otra máquina, las de su arquitectura.
if(DEFINED CMATRIZ_ARQUITECTURA_DEBIAN)
  list(APPEND entorno DEB_HOST_ARCH=${CMATRIZ_ARQUITECTURA_DEBIAN})
endif()
foreach(cuales IN ITEMS CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  # Desde la carpeta de las fuentes: su -ffile-prefix-map es el de ella.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${entorno}
      "${CMATRIZ_DPKG_BUILDFLAGS}" --get ${cuales}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE debian_${cuales} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
message(STATUS "Opciones de dpkg-buildflags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} | ${debian_LDFLAGS}")
