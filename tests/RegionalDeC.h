// Ayuda de las pruebas: la configuración regional de C con coma decimal,
// para ver que ni la lectura ni la escritura de números pasan por strtod,
// printf o algo que la siga.
#ifndef CMATRIZ_PRUEBAS_REGIONALDEC_H
#define CMATRIZ_PRUEBAS_REGIONALDEC_H

#include <clocale>
#include <string>

// Mientras vive, la configuración regional de C (toda, LC_ALL) es la
// española, si la máquina la tiene instalada y su separador decimal es la
// coma; después, la que había.
class RegionalDeCConComa {
 public:
  RegionalDeCConComa() {
    const char* antes = std::setlocale(LC_ALL, nullptr);
    antes_ = antes != nullptr ? antes : "C";
    // El nombre de POSIX y el de Windows.
    for (const char* nombre : {"es_ES.UTF-8", "Spanish_Spain.1252"}) {
      if (std::setlocale(LC_ALL, nombre) != nullptr &&
          std::localeconv()->decimal_point[0] == ',') {
        nombre_ = nombre;
        return;
      }
    }
    std::setlocale(LC_ALL, antes_.c_str());
  }
  ~RegionalDeCConComa() { std::setlocale(LC_ALL, antes_.c_str()); }
  RegionalDeCConComa(const RegionalDeCConComa&) = delete;
  RegionalDeCConComa& operator=(const RegionalDeCConComa&) = delete;

  // El nombre de la configuración puesta, o nullptr si no hay ninguna.
  const char* Nombre() const { return nombre_; }

 private:
  std::string antes_;
  const char* nombre_ = nullptr;
};

#define CMATRIZ_SIN_COMA_DECIMAL_DE_C                                        \
  "sin configuración regional de C con coma decimal (es_ES.UTF-8): "         \
  "localedef -i es_ES -f UTF-8 es_ES.UTF-8"

#endif
