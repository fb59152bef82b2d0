# normalizar_permisos, para preparar.cmake y normalizar.cmake.

# normalizar_permisos(CARPETA): las carpetas y el programa en 0755 y los
# demás ficheros en 0644, lo que pide Debian y lo que deja cualquier umask
# corriente: con una umask de 077 las carpetas serían 0700, y
# tar -xf … -C /usr/local como root cerraría /usr/local/bin a los demás.
function(normalizar_permisos carpeta)
  set(ejecutable OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  file(GLOB_RECURSE todo LIST_DIRECTORIES true "${carpeta}/*")
  foreach(ruta IN ITEMS "${carpeta}" LISTS todo)
    get_filename_component(nombre "${ruta}" NAME)
    if(IS_SYMLINK "${ruta}")
      message(FATAL_ERROR "un enlace simbólico en lo que se empaqueta: ${ruta}")
    elseif(IS_DIRECTORY "${ruta}" OR nombre MATCHES "^cmatriz(\\.exe)?$")
      file(CHMOD "${ruta}" PERMISSIONS ${ejecutable})
    else()
      file(CHMOD "${ruta}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
endfunction()
