#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dravel {

struct DataDirectoryChoice {
  std::filesystem::path directory;
  std::optional<std::string> note;  // for the user, when neither place holds the data
};

// True when `directory` holds the four data files Dravel.002 to Dravel.005.
bool holds_data_files(const std::filesystem::path& directory);

// Without --data: the current directory when it holds the four files (as the demo
// always read them), else the installed data; when neither does, the current
// directory, with a note saying so.
DataDirectoryChoice choose_data_directory(const std::optional<std::filesystem::path>& option,
                                          const std::filesystem::path& current,
                                          const std::filesystem::path& installed);

}  // namespace dravel
