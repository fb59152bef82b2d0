// Ayuda de las pruebas: un natural de cualquier tamaño, para los valores
// exactos de textos decimales y de double, sin coma flotante.
#ifndef CMATRIZ_PRUEBAS_NATURAL_H
#define CMATRIZ_PRUEBAS_NATURAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// En base 10^9, de la cifra menor a la mayor.
class Natural {
 public:
  // Zero is kept as an empty vector, the single form that Texto and Comparar expect.
  explicit Natural(std::uint64_t v = 0) {
    for (; v != 0; v /= kBase) cifras_.push_back(static_cast<std::uint32_t>(v % kBase));
  }

  // El valor de `texto`, que solo tiene cifras decimales.
  static Natural DeCifras(const std::string& texto) {
    Natural n;
    // Groups of nine are cut from the right, so only the top one can be shorter: "1234567890123"
    // gives 567890123, then 1234.
    for (std::size_t fin = texto.size(); fin > 0;) {
      const std::size_t inicio = fin > 9 ? fin - 9 : 0;
      n.cifras_.push_back(static_cast<std::uint32_t>(
          std::stoul(texto.substr(inicio, fin - inicio))));
      fin = inicio;
    }
    // Leading zeros in the text can leave null groups at the top.
    n.Normalizar();
    return n;
  }

  Natural& Por(std::uint32_t m) {
    std::uint64_t acarreo = 0;
    for (std::uint32_t& c : cifras_) {
      // It fits in 64 bits: the carry stays below m, so t is less than 10^9 × m.
      const std::uint64_t t = std::uint64_t{c} * m + acarreo;
      c = static_cast<std::uint32_t>(t % kBase);
      acarreo = t / kBase;
    }
    // The last carry can exceed 10^9 and then takes two groups.
    for (; acarreo != 0; acarreo /= kBase)
      cifras_.push_back(static_cast<std::uint32_t>(acarreo % kBase));
    // Needed when m is 0, which nulls every group.
    Normalizar();
    return *this;
  }

  Natural& PorDosALa(int n) {
    // 2^31 is the largest power of two that fits in m; n = 70 multiplies by 2^31 twice, then by
    // 2^8. n must not be negative.
    for (; n >= 31; n -= 31) Por(std::uint32_t{1} << 31);
    return Por(std::uint32_t{1} << n);
  }

  Natural& PorCincoALa(int n) {
    for (; n >= 13; n -= 13) Por(1220703125);  // 5^13
    std::uint32_t p = 1;
    while (n-- > 0) p *= 5;
    return Por(p);
  }

  std::string Texto() const {
    if (cifras_.empty()) return "0";
    std::string texto = std::to_string(cifras_.back());
    for (std::size_t i = cifras_.size() - 1; i-- > 0;) {
      const std::string grupo = std::to_string(cifras_[i]);
      // Inner groups regain their leading zeros: {5, 1} is written 1000000005.
      texto += std::string(9 - grupo.size(), '0') + grupo;
    }
    return texto;
  }

  friend int Comparar(const Natural& a, const Natural& b) {
    // More groups means a larger value only because the top group is never zero.
    if (a.cifras_.size() != b.cifras_.size())
      return a.cifras_.size() < b.cifras_.size() ? -1 : 1;
    for (std::size_t i = a.cifras_.size(); i-- > 0;)
      if (a.cifras_[i] != b.cifras_[i]) return a.cifras_[i] < b.cifras_[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  void Normalizar() {
    while (!cifras_.empty() && cifras_.back() == 0) cifras_.pop_back();
  }
  std::vector<std::uint32_t> cifras_;
};

#endif
