# Lo común a las compilaciones cruzadas para Linux con los compiladores de
# Debian (g++-<procesador>-linux-gnu): CMAKE_SYSTEM_PROCESSOR lo pone antes
# la cadena de cada procesador.
set(CMAKE_SYSTEM_NAME Linux)
set(triplete "${CMAKE_SYSTEM_PROCESSOR}-linux-gnu")
set(CMAKE_C_COMPILER "${triplete}-gcc")
set(CMAKE_CXX_COMPILER "${triplete}-g++")

set(CMAKE_FIND_ROOT_PATH "/usr/${triplete}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Estáticos, para que qemu-user los ejecute sin las bibliotecas del otro
# procesador a mano.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-${CMAKE_SYSTEM_PROCESSOR}")
