#pragma once

// A fresh directory of the caller's own, removed with all it holds at the end.
// mkdtemp picks the name, so runs at the same time (parallel tests, two checkouts)
// never share one.

#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace dravel::testing {

class TempDirectory {
 public:
  TempDirectory() : TempDirectory(std::filesystem::temp_directory_path()) {}
  explicit TempDirectory(const std::filesystem::path& parent) {
    std::string pattern = (parent / "dravel-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // In memory where the system offers it, for a directory written to for every
  // input of a fuzzer.
  static TempDirectory in_memory() {
    if (std::filesystem::is_directory("/dev/shm")) return TempDirectory("/dev/shm");
    return TempDirectory();
  }

  const std::filesystem::path& path() const { return path_; }

  // Writes the file `name` anew.
  void write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace dravel::testing
