# El paquete de Debian, con el generador DEB de CPack (preset
# paquete-debian, y debian-MAQUINA para las otras máquinas): lo que instala
# cmake --install de una compilación con CMATRIZ_DEBIAN (el programa
# enlazado dinámicamente, con las opciones de dpkg-buildflags), más lo que
# Debian pide y que prepara paquete/preparar.cmake antes de empaquetar.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # cmatriz_VERSIÓN_ARQUITECTURA.deb
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# La primera línea de la descripción es la de project(); CPack sangra estas.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Un programa de consola que pide dos matrices complejas de 2×2 elemento a
elemento, las escribe, escribe su suma, su diferencia y su producto, y
espera una tecla. Los resultados se calculan en precisión simple y dan los
mismos bytes en todas las máquinas. Todo su diálogo está en castellano.]=])
# Depends, de dpkg-shlibdeps: las bibliotecas que el programa carga.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_CMATRIZ_DEBIAN "${CMATRIZ_DEBIAN}")
# Sin la información de depuración, como Debian instala los programas; el
# de build/ la conserva.
set(CPACK_STRIP_FILES ON)
# Los permisos de todo lo que se empaqueta, sea cual sea la umask de quien
# empaqueta, los pone paquete/normalizar.cmake al rehacer el paquete.

# En otra máquina, su cadena dice la arquitectura de Debian
# (CMATRIZ_ARQUITECTURA_DEBIAN); en esta, CPack la pide a dpkg.
if(DEFINED CMATRIZ_ARQUITECTURA_DEBIAN)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${CMATRIZ_ARQUITECTURA_DEBIAN}")
endif()
# Con el compilador cruzado, el programa se enlaza con las bibliotecas
# compartidas de otros paquetes: la de C de libc6-ARQUITECTURA-cross (o la de
# 32 bits, libc6-i386), y las de C++ de libstdc++6-ARQUITECTURA-cross y
# libgcc-s1-ARQUITECTURA-cross, no las de los paquetes de esa arquitectura,
# que no están instalados. dpkg-shlibdeps las busca donde las tomó el
# enlazador (la de C, la que nombra el guion libc.so, y su cargador
# dinámico, que en mips64el está en otra carpeta), y preparar-debian.cmake
# le da su dependencia: la del fichero shlibs de cada paquete, que Debian
# hace de la misma fuente, con el nombre del paquete de esa arquitectura.
if(CMATRIZ_DEBIAN AND CMAKE_CROSSCOMPILING)
  separate_arguments(opciones UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${opciones} -print-file-name=libc.so
    OUTPUT_VARIABLE guion OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(STRINGS "${guion}" grupo REGEX "^GROUP")
  string(REGEX MATCH "/[^ ]*/libc\\.so\\.[0-9]+" libc "${grupo}")
  string(REGEX MATCHALL "/[^ ]*\\.so\\.[0-9]+" bibliotecas "${grupo}")
  if(NOT libc)
    message(FATAL_ERROR "${guion} no nombra la biblioteca de C: ${grupo}")
  endif()
  set(CPACK_CMATRIZ_COMPARTIDAS "${libc}")
  foreach(compartida IN ITEMS libstdc++.so.6 libgcc_s.so.1)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${opciones} -print-file-name=${compartida}
      OUTPUT_VARIABLE ruta OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${ruta}")
      message(FATAL_ERROR "el compilador no encuentra ${compartida}")
    endif()
    cmake_path(NORMAL_PATH ruta)
    list(APPEND CPACK_CMATRIZ_COMPARTIDAS "${ruta}")
    list(APPEND bibliotecas "${ruta}")
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
  foreach(biblioteca IN LISTS bibliotecas)
    get_filename_component(carpeta "${biblioteca}" DIRECTORY)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${carpeta}")
  endforeach()
  list(REMOVE_DUPLICATES CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
endif()
# En x86 de 32 bits el programa usa SSE2 (CMakeLists.txt), que la
# arquitectura i386 de Debian no garantiza: sse2-support no se instala en un
# procesador sin ella.
if(CMATRIZ_X86_DE_32_BITS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS sse2-support)
endif()

# La versión del paquete es la del proyecto, y la primera entrada del
# registro de cambios debe decir la misma.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/changelog" primera LIMIT_COUNT 1)
if(NOT primera MATCHES "^cmatriz \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "paquete/changelog no empieza por la versión ${PROJECT_VERSION}: ${primera}")
endif()
