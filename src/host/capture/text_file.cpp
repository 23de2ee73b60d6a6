#include "host/capture/text_file.hpp"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/capture/part_file.hpp"

namespace dravel {

void write_text_file(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path part = part_path(path, ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    if (out) {
      if (move_into_place(part, path)) return;
    }
  }
  std::error_code error;
  std::filesystem::remove(part, error);
  throw std::runtime_error("cannot write " + path.string());
}

}  // namespace dravel
