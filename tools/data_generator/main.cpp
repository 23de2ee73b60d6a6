// Writes the show's data files into the directory named on the command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_files.hpp"

namespace {

bool write_file(const std::filesystem::path& path, const dravel::data::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), error.message().c_str());
    return 1;
  }
  using namespace dravel::data;
  const bool ok = write_file(dir / "Dravel.002", make_scroll_font()) &&
                  write_file(dir / "Dravel.003", make_picture()) && write_file(dir / "Dravel.004", make_text_font()) &&
                  write_file(dir / "Dravel.005", make_module());
  return ok ? 0 : 1;
}
