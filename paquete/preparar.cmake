# Lo ejecuta CPack con lo ya instalado en su carpeta de trabajo, antes de
# hacer el paquete: para el de Debian, lo que pide su política y no hace
# cmake --install. La página de manual, el README y el registro de cambios
# van comprimidos con gzip -9n (sin nombre ni fecha: el mismo .gz cada vez);
# el copyright, sin comprimir y con la línea Format de esta Debian; y la
# excepción de lintian, con su porqué.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(raiz "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${raiz}/share/doc/cmatriz")
set(pagina "${raiz}/share/man/man1/cmatriz.1")
foreach(necesario "${doc}/README.md" "${pagina}")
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
file(REMOVE "${pagina}" "${doc}/README.md")
comprimir("${CPACK_CMATRIZ_PAQUETE}/changelog" "${doc}/changelog")
# La línea Format del copyright, la que nombra el formato legible por
# máquina, se toma de la de dpkg (que está en toda máquina Debian), como la
# escribe la Debian que empaqueta; el resto es paquete/copyright.
set(formatoDeDpkg /usr/share/doc/dpkg/copyright)
file(STRINGS "${formatoDeDpkg}" formato REGEX "^Format: " LIMIT_COUNT 1)
if(NOT formato)
  message(FATAL_ERROR "sin la línea Format de ${formatoDeDpkg}: ¿es esta una máquina Debian?")
endif()
file(READ "${CPACK_CMATRIZ_PAQUETE}/copyright" copyright)
file(WRITE "${doc}/copyright" "${formato}\n${copyright}")
file(MAKE_DIRECTORY "${raiz}/share/lintian/overrides")
file(CHMOD "${raiz}/share/lintian" "${raiz}/share/lintian/overrides" PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY_FILE "${CPACK_CMATRIZ_PAQUETE}/lintian-overrides"
  "${raiz}/share/lintian/overrides/cmatriz")
file(CHMOD "${doc}/copyright" "${raiz}/share/lintian/overrides/cmatriz"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
