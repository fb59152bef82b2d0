# Linux en POWER little-endian, ejecutado con qemu-ppc64le: su compilador
# funde un producto y una suma en una FMA si no se le dice que no
# (-ffp-contract=off), y su long double es un par de double.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMATRIZ_ARQUITECTURA_DEBIAN ppc64el)
set(CMATRIZ_TRIPLETE powerpc64le-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cruzada.cmake")
