#include "host/programs/data_directory.hpp"

#include <algorithm>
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

std::vector<std::filesystem::path> data_places(const std::filesystem::path& current,
                                               const std::filesystem::path& program_directory) {
  std::vector<std::filesystem::path> places{current};
  const std::filesystem::path installed = (program_directory / ".." / "share" / "dravel").lexically_normal();
  for (const std::filesystem::path& place : {program_directory / "data", installed}) {
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  return places;
}

DataDirectoryChoice choose_data_directory(const std::optional<std::filesystem::path>& option,
                                          const std::vector<std::filesystem::path>& places) {
  if (option) return {*option, std::nullopt};
  for (const std::filesystem::path& place : places) {
    if (holds_data_files(place)) return {place, std::nullopt};
  }
  std::string tried;
  for (const std::filesystem::path& place : places) tried += (tried.empty() ? "" : ", ") + place.string();
  return {places.front(), "dravel: the data files Dravel.002 to Dravel.005 are in none of " + tried +
                              "; name their directory with --data DIR"};
}

std::optional<std::string> data_option_problem(const std::filesystem::path& directory) {
  std::error_code error;
  if (std::filesystem::is_directory(directory, error)) return std::nullopt;
  return std::filesystem::exists(directory, error) ? "not a directory" : "no such directory";
}

}  // namespace dravel
