#pragma once

#include <filesystem>
#include <string_view>

namespace dravel {

// Writes `text` as the whole of the file, moved into place once written. Throws
// std::runtime_error naming the file when it cannot be written.
void write_text_file(const std::filesystem::path& path, std::string_view text);

}  // namespace dravel
