# Lo común a las compilaciones cruzadas para Linux con los compiladores de
# Debian: la cadena de cada procesador pone antes CMAKE_SYSTEM_PROCESSOR (el
# nombre que da `uname -m` allí) y, si no coinciden con él, el triplete de
# GNU (CMATRIZ_TRIPLETE, por omisión PROCESADOR-linux-gnu) y el qemu-user que
# lo ejecuta (CMATRIZ_QEMU, por omisión qemu-PROCESADOR). Cada una dice
# también la arquitectura de Debian de su paquete
# (CMATRIZ_ARQUITECTURA_DEBIAN).
set(CMAKE_SYSTEM_NAME Linux)
if(NOT DEFINED CMATRIZ_TRIPLETE)
  set(CMATRIZ_TRIPLETE "${CMAKE_SYSTEM_PROCESSOR}-linux-gnu")
endif()
if(NOT DEFINED CMATRIZ_QEMU)
  set(CMATRIZ_QEMU "qemu-${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CMAKE_C_COMPILER "${CMATRIZ_TRIPLETE}-gcc")
set(CMAKE_CXX_COMPILER "${CMATRIZ_TRIPLETE}-g++")

set(CMAKE_FIND_ROOT_PATH "/usr/${CMATRIZ_TRIPLETE}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Estáticos, para que qemu-user los ejecute sin las bibliotecas del otro
# procesador a mano; los programas de los paquetes de esa máquina
# (CMATRIZ_ESTATICO=OFF: el del tar.gz, preset programa-MAQUINA, y el del
# paquete de Debian, debian-MAQUINA) no: qemu los ejecuta con las
# bibliotecas del compilador cruzado (qemu -L /usr/TRIPLETE).
if(NOT DEFINED CMATRIZ_ESTATICO OR CMATRIZ_ESTATICO)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
# El lanzador de las pruebas (tests/CMakeLists.txt).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMATRIZ_QEMU}")
