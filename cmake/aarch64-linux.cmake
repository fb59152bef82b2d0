# Linux en ARM de 64 bits, ejecutado con qemu-aarch64: long double de 128
# bits, hecho en software.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMATRIZ_ARQUITECTURA_DEBIAN arm64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cruzada.cmake")
