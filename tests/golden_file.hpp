#pragma once

// A run's summary against its reference file in tests/golden/. With the
// environment variable DRAVEL_REBASELINE set (scripts/rebaseline.sh), the summary
// becomes the new reference instead. On a difference the summary is written next
// to the build's tests (golden-actual/) for a diff, and the first differing line
// is reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace dravel::testing {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void write_text_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.flush()) << "cannot write " << path;
}

inline void expect_golden(const std::string& file_name, const std::string& actual) {
  const std::filesystem::path golden = std::filesystem::path(DRAVEL_GOLDEN_DIR) / file_name;
  if (const char* rebaseline = std::getenv("DRAVEL_REBASELINE"); rebaseline && *rebaseline) {
    write_text_file(golden, actual);
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden << " is missing: make it with scripts/rebaseline.sh";
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (expected == actual) return;

  const std::filesystem::path written = std::filesystem::path(DRAVEL_GOLDEN_ACTUAL_DIR) / file_name;
  write_text_file(written, actual);
  const std::vector<std::string> want = lines_of(expected);
  const std::vector<std::string> got = lines_of(actual);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  ADD_FAILURE() << file_name << " differs from line " << line + 1 << ":\n"
                << "  expected: " << (line < want.size() ? want[line] : "(end of file)") << "\n"
                << "  actual:   " << (line < got.size() ? got[line] : "(end of file)") << "\n"
                << "diff " << golden << " " << written << "\n"
                << "If the change is meant, run scripts/rebaseline.sh and say why in the commit.";
}

}  // namespace dravel::testing
