#pragma once

#include <filesystem>
#include <string_view>

namespace dravel {

// The files a run writes are made under a hidden name beside their own, ".NAME"
// and a suffix, and moved into place once complete: a run that fails leaves no
// half-made file where the finished one belongs, and the file it would replace
// stays as it was until then.
inline std::filesystem::path part_path(const std::filesystem::path& file, std::string_view suffix) {
  return file.parent_path() / ("." + file.filename().string() + std::string(suffix));
}

// Moves a completed part into place; false when it cannot.
inline bool move_into_place(const std::filesystem::path& part, const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::rename(part, file, error);
  return !error;
}

}  // namespace dravel
