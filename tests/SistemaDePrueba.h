// El sistema de las pruebas y de los fuzzers: la costura de la consola
// (Sistema.h) sin nada del sistema de verdad. La entrada es un texto dado,
// que llega a trozos del tamaño que se pida; cada lectura y cada escritura
// pueden fallar con el errno que se quiera (EINTR, EAGAIN, EIO...) o
// escribir a medias, por guion o al azar; lo escrito en la salida y en la de
// errores se recoge en orden, y la pausa "pulsa" su tecla sin esperar.
#ifndef CMATRIZ_PRUEBAS_SISTEMA_DE_PRUEBA_H
#define CMATRIZ_PRUEBAS_SISTEMA_DE_PRUEBA_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "Sistema.h"

class SistemaDePrueba final : public Consola::Sistema {
 public:
  explicit SistemaDePrueba(std::string entrada = "",
                           std::size_t trozo = static_cast<std::size_t>(std::numeric_limits<int>::max()));

  // Cada respuesta programada la da una llamada, en orden, antes de lo de
  // siempre. Para Leer: n > 0, hasta n bytes de la entrada; 0, un fin (como
  // Ctrl-D en un terminal: la entrada sigue después); -E, falla con errno E.
  // Para Escribir en la salida: n > 0, una escritura corta de hasta n bytes;
  // 0, no escribe nada y devuelve 0; -E, falla con errno E.
  void ResponderALeer(const std::vector<int>& respuestas);
  void ResponderAEscribir(const std::vector<int>& respuestas);
  // Acabada la entrada, cada lectura falla con `error` en vez de dar el fin.
  void ErrorAlFinal(int error) { errorAlFinal_ = error; }
  // Desde ahora, cada escritura en la salida falla con `error`.
  void PerderLaSalida(int error) { errorDeSalida_ = error; }
  // Las esperas (tras un EAGAIN) fallan con `error`, como poll sin
  // descriptores (RLIMIT_NOFILE 0).
  void SinEsperas(int error) { errorDeEspera_ = error; }
  // Con `semilla` distinta de 0, la entrada llega en trozos de tamaños al
  // azar y una de cada ocho lecturas y escrituras falla con EINTR, otra con
  // EAGAIN, y las escrituras son cortas: lo mismo para la misma semilla.
  void AlAzar(std::uint64_t semilla) { azar_ = semilla; }
  // La entrada es un terminal: la pausa espera (y pulsa) su tecla.
  void ComoTerminal() { terminal_ = true; }
  // La pausa es la del sistema, con su propio aviso, como "pause" en
  // Windows.
  void ConPausaPropia() { pausaPropia_ = true; }

  // Lo que pasó, en orden: cada escritura que llegó (con su canal) y cada
  // tecla de la pausa.
  struct Suceso {
    enum Tipo { Salida, Errores, Tecla } tipo;
    std::string texto;
    bool operator==(const Suceso& otro) const {
      return tipo == otro.tipo && texto == otro.texto;
    }
  };
  const std::vector<Suceso>& Sucesos() const { return sucesos_; }
  std::string Salida() const { return Todo(Suceso::Salida); }
  std::string Errores() const { return Todo(Suceso::Errores); }
  int Teclas() const;
  // Lo que había llegado a la salida cuando se leyó la entrada por primera
  // vez.
  const std::string& SalidaAlLeer() const { return salidaAlLeer_; }
  int Lecturas() const { return lecturas_; }
  int EsperasDeEntrada() const { return esperasDeEntrada_; }
  int EsperasDeSalida() const { return esperasDeSalida_; }
  // Cuántos bytes de la entrada se han entregado, y si se entregó el error
  // del final.
  std::size_t Entregados() const { return siguiente_; }
  bool ErrorEntregado() const { return errorEntregado_; }

  int Leer(char* destino, int cuantos) override;
  bool EsperarEntrada() override;
  int Escribir(Consola::Canal canal, const char* datos, int cuantos) override;
  bool EsperarSalida(Consola::Canal canal) override;
  bool EntradaEsTerminal() override { return terminal_; }
  void EsperarTecla() override;
  bool PausaPropia() override { return pausaPropia_; }

 private:
  std::string Todo(Suceso::Tipo tipo) const;
  std::uint64_t Azar();
  // Si toca un fallo al azar: EINTR, EAGAIN o nada (0).
  int FalloAlAzar();

  std::string entrada_;
  std::size_t trozo_;
  std::size_t siguiente_ = 0;
  std::deque<int> respuestasALeer_;
  std::deque<int> respuestasAEscribir_;
  int errorAlFinal_ = 0;
  bool errorEntregado_ = false;
  int errorDeSalida_ = 0;
  int errorDeEspera_ = 0;
  std::uint64_t azar_ = 0;
  bool terminal_ = false;
  bool pausaPropia_ = false;
  std::vector<Suceso> sucesos_;
  std::string salidaAlLeer_;
  int lecturas_ = 0;
  int esperasDeEntrada_ = 0;
  int esperasDeSalida_ = 0;
};

inline std::ostream& operator<<(std::ostream& os, const SistemaDePrueba::Suceso& s) {
  const char* tipos[] = {"Salida", "Errores", "Tecla"};
  return os << tipos[s.tipo] << "(\"" << s.texto << "\")";
}

// FNV-1a de 64 bits: una semilla distinta para cada texto, la misma cada vez
// que se repite.
std::uint64_t Huella(const std::string& texto);

#endif
