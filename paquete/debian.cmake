# El paquete de Debian, con el generador DEB de CPack (preset
# paquete-debian): lo que instala cmake --install, más lo que Debian pide y
# que prepara paquete/preparar.cmake antes de empaquetar.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # cmatriz_VERSIÓN_ARQUITECTURA.deb
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# La primera línea de la descripción es la de project(); CPack sangra estas.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Un programa de consola que pide dos matrices complejas de 2×2 elemento a
elemento, las escribe, escribe su suma, su diferencia y su producto, y
espera una tecla. Los resultados se calculan en precisión simple y dan los
mismos bytes en todas las máquinas. Todo su diálogo está en castellano.]=])
set(CPACK_PACKAGE_CONTACT
  "Seed 4b284ed5 maintainers <maintainers@users.noreply.c-seed-4b284ed5.example>")
# Enlazado estáticamente: no depende de ninguna biblioteca del sistema.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# Sin la información de depuración, como Debian instala los programas; el
# de build/ la conserva.
set(CPACK_STRIP_FILES ON)
# Las carpetas con los permisos de Debian, sea cual sea la umask de quien
# empaqueta.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# En otra máquina, su cadena dice la arquitectura de Debian
# (CMATRIZ_ARQUITECTURA_DEBIAN); en esta, CPack la pide a dpkg.
if(DEFINED CMATRIZ_ARQUITECTURA_DEBIAN)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${CMATRIZ_ARQUITECTURA_DEBIAN}")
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
set(CPACK_CMATRIZ_PAQUETE "${CMAKE_CURRENT_LIST_DIR}")
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/preparar.cmake")
