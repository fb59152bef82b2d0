# Linux en IBM Z, ejecutado con qemu-s390x: el procesador de la prueba que
# guarda los bytes al revés (big-endian).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMATRIZ_ARQUITECTURA_DEBIAN s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cruzada.cmake")
