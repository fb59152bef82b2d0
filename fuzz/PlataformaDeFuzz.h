// La capa de plataforma de los fuzzers: la entrada llega a trozos del
// tamaño que diga un generador, con EINTR y EAGAIN de por medio, y la salida
// se recoge con escrituras cortas e interrumpidas. Así los fuzzers ejercen
// Consola::Flujos tal como es, con sus reintentos y sus esperas.
#ifndef CMATRIZ_FUZZ_PLATAFORMA_H
#define CMATRIZ_FUZZ_PLATAFORMA_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

// Prepara la entrada de la ejecución siguiente y vacía lo recogido. Con
// `reparto` 0, la entrada llega de una vez y sin interrupciones; con otro
// valor, ese valor siembra el generador de los trozos. Con `errorAlFinal`,
// tras los datos la lectura falla con EIO en vez de dar el fin.
void Preparar(const std::string& datos, std::uint64_t reparto, bool errorAlFinal);

// Cuántos bytes de la entrada se han entregado ya.
std::size_t Entregados();
// Si alguna lectura llegó a fallar con EIO.
bool ErrorEntregado();

// Lo escrito en la salida estándar y en la de errores.
const std::string& Salida();
const std::string& Errores();

// FNV-1a de 64 bits: un reparto distinto para cada entrada, el mismo cada
// vez que se repite.
std::uint64_t Huella(const std::string& datos);

}  // namespace Fuzz

#endif
