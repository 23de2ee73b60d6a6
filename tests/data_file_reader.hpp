#pragma once

// Reads one of the show's generated data files (written by the build into
// DRAVEL_DATA_DIR) for the tests of the shipped data.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dravel::test {

inline std::vector<std::uint8_t> read_data_file(const std::string& name) {
  std::ifstream in(std::string(DRAVEL_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace dravel::test
