# x86-64 con long double igual que double (-mlong-double-64), como en los
# compiladores que no tienen otro (MSVC, por ejemplo). Como ellos, tampoco
# usa las funciones propias de GCC donde el código tiene otro camino
# (CMATRIZ_SIN_CLZ). Las bibliotecas de la máquina están compiladas con el
# long double de 80 bits: GoogleTest se compila de sus fuentes.
set(CMAKE_C_FLAGS_INIT "-mlong-double-64")
set(CMAKE_CXX_FLAGS_INIT "-mlong-double-64 -DCMATRIZ_SIN_CLZ")
set(CMATRIZ_GOOGLETEST_DE_FUENTES ON)
