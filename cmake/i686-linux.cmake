# Linux de 32 bits en x86 con el g++ de la máquina (-m32). float y double
# del programa van en SSE2 (CMakeLists.txt lo pone en todo x86 de 32 bits);
# long double, y las bibliotecas de Debian, siguen en la x87.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMATRIZ_ARQUITECTURA_DEBIAN i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

# Las cabeceras del núcleo buscan <asm/...>, que Debian solo tiene en el
# directorio de x86-64; se añade solo ese, no el directorio entero, cuyas
# demás cabeceras son de 64 bits.
set(asm_m32 "${CMAKE_BINARY_DIR}/m32")
file(MAKE_DIRECTORY "${asm_m32}")
file(CREATE_LINK /usr/include/x86_64-linux-gnu/asm "${asm_m32}/asm" SYMBOLIC)
set(CMAKE_C_FLAGS_INIT "-m32 -isystem ${asm_m32}")
set(CMAKE_CXX_FLAGS_INIT "-m32 -isystem ${asm_m32}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
