#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dravel {

struct DataDirectoryChoice {
  std::filesystem::path directory;
  std::optional<std::string> note;  // for the user, when no place holds the data
};

// True when `directory` holds the four data files Dravel.002 to Dravel.005.
bool holds_data_files(const std::filesystem::path& directory);

// Where the data is looked for without --data, in this order: the current
// directory (as the demo always read it), the data/ the build writes beside the
// programs, and the installed data in share/dravel beside the programs' bin/,
// wherever they were installed.
std::vector<std::filesystem::path> data_places(const std::filesystem::path& current,
                                               const std::filesystem::path& program_directory);

// --data when given; else the first of `places` that holds the four files; when
// none does, the first place, with a note naming the places tried and --data.
DataDirectoryChoice choose_data_directory(const std::optional<std::filesystem::path>& option,
                                          const std::vector<std::filesystem::path>& places);

// Why a directory given to --data cannot be one; nothing when it can.
std::optional<std::string> data_option_problem(const std::filesystem::path& directory);

}  // namespace dravel
