#include "host/capture/wav_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "temp_directory.hpp"

namespace dravel {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
}

// Chunks of any size, empty ones among them, make one file whose header counts
// exactly the samples written.
TEST(WavFile, ChunksAddUpAndTheHeaderCountsThem) {
  testing::TempDirectory dir;
  const auto path = dir.path() / "out.wav";
  WavFile wav;
  ASSERT_TRUE(wav.open(path, 48'000, 1));
  const std::vector<std::int16_t> chunk{1, -2, 0x1234};
  EXPECT_TRUE(wav.write({}));
  EXPECT_TRUE(wav.write(chunk));
  EXPECT_TRUE(wav.write({}));
  EXPECT_TRUE(wav.write(chunk));
  ASSERT_TRUE(wav.close());

  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(le32(b, 4), b.size() - 8) << "RIFF size";
  EXPECT_EQ(le32(b, 24), 48'000u) << "rate";
  EXPECT_EQ(le32(b, 40), 12u) << "data size";
  EXPECT_EQ(b[44 + 10], 0x34);
  EXPECT_EQ(b[44 + 11], 0x12) << "little-endian samples";
}

TEST(WavFile, AFileThatCannotBeCreatedIsRefused) {
  testing::TempDirectory dir;
  WavFile wav;
  EXPECT_FALSE(wav.open(dir.path() / "no-such-folder" / "out.wav", 48'000, 1));
  EXPECT_FALSE(wav.write(std::vector<std::int16_t>{1}));
}

}  // namespace
}  // namespace dravel
