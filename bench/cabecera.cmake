# Escribe el fichero ENTRADA como una cadena de C en la cabecera SALIDA.
file(READ "${ENTRADA}" hex HEX)
string(REGEX REPLACE "(..)" "\\\\x\\1" escapado "${hex}")
file(WRITE "${SALIDA}" "static const char kSalidaEsperada[] = \"${escapado}\";\n")
