# Compilación cruzada para la consola de Windows de 32 bits con MinGW-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# La variante posix: GoogleTest necesita std::mutex, que la variante win32
# de GCC 12 no tiene. Con -static el programa sigue sin DLL propias. Lleva
# así dentro lo que libstdc++ usa de winpthreads para iniciar un static
# local una sola vez (__cxa_guard_acquire): el programa no tiene hilos, y
# con la variante win32 no lo llevaría, pero el .exe del zip es el mismo que
# prueban las pruebas bajo Wine (.ci/run lo compara); el aviso de
# winpthreads va con él, en AVISOS.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# float y double del programa van en SSE2, como en todo x86 de 32 bits
# (CMakeLists.txt); long double sigue en la x87, con sus 64 bits de mantisa.
# Un solo .exe, sin DLL al lado; sin la hora del enlace en la cabecera PE,
# para que dos compilaciones del mismo código den los mismos bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Las pruebas del .exe se ejecutan bajo Wine de 32 bits, con un prefijo
# propio de la compilación y sin sus mensajes de depuración.
set(CMATRIZ_ENTORNO_WINE "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" WINEARCH=win32 WINEDEBUG=-all)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${CMATRIZ_ENTORNO_WINE} wine)
