# Linux en MIPS de 64 bits little-endian (ABI n64), ejecutado con
# qemu-mips64el: su long double es de 128 bits, hecho en software.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CMATRIZ_ARQUITECTURA_DEBIAN mips64el)
set(CMATRIZ_TRIPLETE mips64el-linux-gnuabi64)
set(CMATRIZ_QEMU qemu-mips64el)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cruzada.cmake")
