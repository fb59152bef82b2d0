# x86-64 con long double igual que double (-mlong-double-64), como en los
# compiladores que no tienen otro (MSVC, por ejemplo). Las bibliotecas de la
# máquina están compiladas con el long double de 80 bits: GoogleTest se
# compila de sus fuentes.
set(CMAKE_C_FLAGS_INIT "-mlong-double-64")
set(CMAKE_CXX_FLAGS_INIT "-mlong-double-64")
set(CMATRIZ_GOOGLETEST_DE_FUENTES ON)
