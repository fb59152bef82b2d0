# Linux en RISC-V de 64 bits, ejecutado con qemu-riscv64: su NaN por omisión
# es positivo, el de x86 negativo.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMATRIZ_ARQUITECTURA_DEBIAN riscv64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cruzada.cmake")
