#include "host/capture/wav_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_directory.hpp"

namespace dravel {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Chunks of any size, empty ones among them, make one file whose header counts
// exactly the samples written; it appears under its name only when put in place.
TEST(WavFile, ChunksAddUpAndTheHeaderCountsThem) {
  testing::TempDirectory dir;
  const auto path = dir.path() / "out.wav";
  WavFile wav(path, 48'000, 1);
  const std::vector<std::int16_t> chunk{1, -2, 0x1234};
  EXPECT_TRUE(wav.write({}));
  EXPECT_TRUE(wav.write(chunk));
  EXPECT_TRUE(wav.write({}));
  EXPECT_TRUE(wav.write(chunk));
  ASSERT_EQ(wav.finish(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(wav.put_in_place(), std::nullopt);

  const std::vector<std::uint8_t> b = read_file(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(le32(b, 4), b.size() - 8) << "RIFF size";
  EXPECT_EQ(le32(b, 24), 48'000u) << "rate";
  EXPECT_EQ(le32(b, 40), 12u) << "data size";
  EXPECT_EQ(b[44 + 10], 0x34);
  EXPECT_EQ(b[44 + 11], 0x12) << "little-endian samples";
}

TEST(WavFile, AFileThatCannotBeCreatedIsRefusedWithTheReason) {
  testing::TempDirectory dir;
  try {
    WavFile wav(dir.path() / "no-such-folder" / "out.wav", 48'000, 1);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot create " + (dir.path() / "no-such-folder" / "out.wav").string() + ": No such file or directory");
  }
}

// Where the header cannot be filled in at the end (a pipe), its sizes say "to the
// end of the stream", as players read them.
TEST(WavFile, APipeGetsTheSizesOfAStream) {
  testing::TempDirectory dir;
  const std::filesystem::path fifo = dir.path() / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::uint8_t> got;
  std::thread reader([&] { got = read_file(fifo); });
  {
    WavFile wav(fifo, 48'000, 1);
    EXPECT_TRUE(wav.write(std::vector<std::int16_t>{7, 8}));
    ASSERT_EQ(wav.finish(), std::nullopt);
    ASSERT_EQ(wav.put_in_place(), std::nullopt);
  }
  reader.join();
  ASSERT_EQ(got.size(), 44u + 4u);
  EXPECT_EQ(le32(got, 40), 0x7FFF'F000u);
  EXPECT_EQ(le32(got, 4), 0x7FFF'F000u + 36);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << "written into, never replaced";
}

}  // namespace
}  // namespace dravel
