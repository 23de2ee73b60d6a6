#include "graphics/picture.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::TestHost;

constexpr std::uint16_t compressed_segment = 0x3000;
constexpr std::uint16_t picture_segment = 0x5000;
constexpr std::uint8_t untouched = 0xEE;

struct PictureFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{}, host};
  std::vector<std::uint8_t> stream{'D', 'R', 'A', 'V', 'E', 'L'};  // the file header

  void SetUp() override {
    for (std::uint32_t i = 0; i < 96000; ++i) pc.memory.data()[picture_segment * 16 + i] = untouched;
  }
  void literal(std::uint8_t b) { stream.push_back(b); }
  void run(std::uint8_t count, std::uint8_t value) { stream.insert(stream.end(), {0xFF, count, value}); }
  // Runs of `value` up to `bytes` output bytes in all.
  void fill(std::uint32_t bytes, std::uint8_t value) {
    for (; bytes >= 255; bytes -= 255) run(255, value);
    if (bytes) run(std::uint8_t(bytes), value);
  }
  // The stream as DOS read it into the compressed block; returns the bytes read.
  std::uint16_t load() {
    for (std::size_t i = 0; i < stream.size(); ++i) pc.memory.write8({compressed_segment, std::uint16_t(i)}, stream[i]);
    return std::uint16_t(stream.size());
  }
  std::uint8_t picture(std::uint32_t offset) const { return pc.memory.data()[picture_segment * 16 + offset]; }
};

TEST_F(PictureFixture, DecodesLiteralsRunsEmptyRunsAndTheCodedFF) {
  literal(0x12);
  run(0, 0x55);  // nothing
  run(1, 0xFF);  // the one way to write 0xFF
  run(3, 0x07);
  literal(0xFE);
  fill(picture_buffer_size - 6, 0x44);
  stream.insert(stream.end(), {0xFF, 0x05, 0x99, 0x01});  // after the end: never decoded
  ASSERT_TRUE(decode_picture(pc, compressed_segment, picture_segment, load()));
  const std::vector<std::uint8_t> start{0x12, 0xFF, 0x07, 0x07, 0x07, 0xFE, 0x44};
  for (std::size_t i = 0; i < start.size(); ++i) EXPECT_EQ(picture(i), start[i]) << i;
  EXPECT_EQ(picture(picture_buffer_size - 1), 0x44);
  EXPECT_EQ(picture(picture_buffer_size), untouched);
}

TEST_F(PictureFixture, ReportsDamagedStreamsWithoutLeavingTheBuffers) {
  struct Case {
    const char* what;
    std::uint32_t before;            // output bytes of runs of 0x44 first
    std::vector<std::uint8_t> tail;  // then these stream bytes
    std::uint16_t cut = 0;           // bytes left unread at the end
  };
  for (const Case& c : {
           Case{"a run past the end", picture_buffer_size - 10, {0xFF, 11, 0x33}},
           Case{"ends one byte short", picture_buffer_size - 1, {}},
           Case{"ends inside a run item", picture_buffer_size - 4, {0xFF, 4}},
           Case{"more bytes in memory than were read", picture_buffer_size - 4, {0xFF, 4, 0x33}, 1},
           Case{"shorter than the file header", 0, {}, 6},
       }) {
    SCOPED_TRACE(c.what);
    SetUp();
    stream.resize(6);
    fill(c.before, 0x44);
    stream.insert(stream.end(), c.tail.begin(), c.tail.end());
    EXPECT_FALSE(decode_picture(pc, compressed_segment, picture_segment, std::uint16_t(load() - c.cut)));
    EXPECT_EQ(picture(picture_buffer_size), untouched);
  }
}

struct ShownPictureFixture : PictureFixture {
  void SetUp() override {
    PictureFixture::SetUp();
    Registers r;
    r.ax = 0x13;
    pc.int10(r);
    for (std::uint32_t i = 0; i < picture_buffer_size; ++i)
      pc.memory.write8({picture_segment, std::uint16_t(i)}, std::uint8_t(i * 7 + i / 320));
    for (std::uint16_t i = 0; i < 768; ++i)
      pc.memory.write8({picture_segment, std::uint16_t(picture_palette_offset + i)}, std::uint8_t(i % 64));
  }
  std::uint8_t screen(std::uint16_t offset) { return pc.read8(0xA000, offset); }
  std::uint8_t picture_pixel(std::uint16_t offset) const { return picture(picture_pixels_offset + offset); }
};

TEST_F(ShownPictureFixture, ShowPictureSetsEveryPaletteEntryAndCopiesThePixels) {
  show_picture(pc, picture_segment);
  for (unsigned n = 0; n < 256; ++n) {
    const Vga::DacEntry expected{std::uint8_t(3 * n % 64), std::uint8_t((3 * n + 1) % 64),
                                 std::uint8_t((3 * n + 2) % 64)};
    EXPECT_EQ(pc.vga.dac(std::uint8_t(n)), expected) << n;
  }
  for (std::uint32_t a = 0; a < 64000; ++a) ASSERT_EQ(screen(std::uint16_t(a)), picture_pixel(std::uint16_t(a))) << a;
  EXPECT_EQ(screen(64000), 0);
}

TEST_F(ShownPictureFixture, RestoringTitleRowsRewritesExactlyThoseRows) {
  for (std::uint32_t a = 0; a < 0x10000; ++a) pc.write8(0xA000, std::uint16_t(a), untouched);
  restore_picture_rows(pc, picture_segment, 79, 15);
  for (std::uint32_t a = 0; a < 0x10000; ++a) {
    const bool restored = a >= 25280 && a <= 30079;
    ASSERT_EQ(screen(std::uint16_t(a)), restored ? picture_pixel(std::uint16_t(a)) : untouched) << a;
  }
}

}  // namespace
}  // namespace dravel
