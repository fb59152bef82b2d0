# Linux en ARM de 32 bits con la coma flotante en hardware (VFP), ejecutado
# con qemu-arm: su long double es un double y su NaN por omisión es positivo.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMATRIZ_ARQUITECTURA_DEBIAN armhf)
set(CMATRIZ_TRIPLETE arm-linux-gnueabihf)
set(CMATRIZ_QEMU qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cruzada.cmake")
