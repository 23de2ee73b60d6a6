#include "host/programs/data_directory.hpp"

#include <array>
#include <system_error>

namespace dravel {

bool holds_data_files(const std::filesystem::path& directory) {
  static constexpr std::array<const char*, 4> names = {"Dravel.002", "Dravel.003", "Dravel.004", "Dravel.005"};
  std::error_code error;
  for (const char* name : names) {
    if (!std::filesystem::is_regular_file(directory / name, error)) return false;
  }
  return true;
}

DataDirectoryChoice choose_data_directory(const std::optional<std::filesystem::path>& option,
                                          const std::filesystem::path& current,
                                          const std::filesystem::path& installed) {
  if (option) return {*option, std::nullopt};
  if (holds_data_files(current)) return {current, std::nullopt};
  if (holds_data_files(installed)) return {installed, std::nullopt};
  return {current, "dravel: the data files Dravel.002 to Dravel.005 are neither in the current directory nor in " +
                       installed.string() + "; the current directory was used"};
}

}  // namespace dravel
