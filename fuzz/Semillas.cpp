// Las semillas de un fuzzer como prueba corriente, sin libFuzzer: ejecuta su
// función con cada fichero de los directorios (o ficheros) dados. Un fallo
// aborta el programa; si no hay ninguna semilla, también es un fallo.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> semillas;
  for (int k = 1; k < argc; ++k) {
    const fs::path ruta = argv[k];
    if (fs::is_directory(ruta)) {
      for (const auto& f : fs::directory_iterator(ruta))
        if (f.is_regular_file()) semillas.push_back(f.path());
    } else {
      semillas.push_back(ruta);
    }
  }
  std::sort(semillas.begin(), semillas.end());
  for (const fs::path& ruta : semillas) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "no se puede leer %s\n", ruta.string().c_str());
      return 1;
    }
    const std::string datos(std::istreambuf_iterator<char>(f), {});
    std::printf("%s\n", ruta.filename().string().c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(datos.data()),
                           datos.size());
  }
  std::printf("%lu semillas\n", static_cast<unsigned long>(semillas.size()));
  return semillas.empty() ? 1 : 0;
}
