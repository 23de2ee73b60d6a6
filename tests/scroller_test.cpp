#include "graphics/scroller.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_control.hpp"
#include "platform/machine.hpp"
#include "show/planar_scenes.hpp"
#include "show/show_data.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::TestHost;

constexpr std::uint8_t untouched = 0xEE;

// Font glyph g, column j, dot row d: left dot 1 + g, right dot 100 + j * 16 + d.
// So a band byte tells which glyph and column drew it.
std::uint8_t left_dot(int glyph) { return std::uint8_t(1 + glyph); }
std::uint8_t right_dot(int column, int d) { return std::uint8_t(100 + column * 16 + d); }

struct ScrollerFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{}, host};
  ShowData& show = pc.memory.place<ShowData>(0x1000);
  ScrollerData data = scroller_data(pc, show);

  void SetUp() override {
    for (int g = 0; g < 64; ++g) {
      for (int j = 0; j < 8; ++j) {
        for (int d = 0; d < 16; ++d) {
          show.ScrollFont[g * 256 + j * 32 + d] = left_dot(g);
          show.ScrollFont[g * 256 + j * 32 + 16 + d] = right_dot(j, d);
        }
      }
    }
    enter_planar_mode(pc);
  }
  void set_text(const std::string& text) {
    show.scroll_text.fill(0);
    std::memcpy(show.scroll_text.data(), text.data(), text.size());
  }
  std::uint8_t plane(int p, std::uint32_t offset) const { return pc.vga.plane_byte(p, std::uint16_t(offset)); }
  // Which font glyph drew the column at `offset` (-1: the blank glyph), checking
  // that the column is whole: 16 dots in planes 0 and 2, zeros between.
  int glyph_at(std::uint32_t offset) const {
    const std::uint8_t first = plane(0, offset);
    for (int d = 0; d < 16; ++d) {
      const std::uint32_t line = offset + 160 * d;
      EXPECT_EQ(plane(0, line + 80), 0);
      EXPECT_EQ(plane(2, line + 80), 0);
      EXPECT_EQ(plane(0, line), first);
      if (first == 0) {
        EXPECT_EQ(plane(2, line), 0);
      }
    }
    return int(first) - 1;
  }
  // The font column at `offset`, from its right dots.
  int column_at(std::uint32_t offset) const { return (plane(2, offset) - 100) / 16; }
};

TEST_F(ScrollerFixture, FirstStepDrawsTheFirstCharacterAtTheBandEnd) {
  set_text("B");
  init_scroller(pc, data, show.scroller);
  EXPECT_EQ(pc.vga.dac(112), (Vga::DacEntry{0, 0, 30}));
  EXPECT_EQ(pc.vga.dac(127), (Vga::DacEntry{60, 60, 60}));

  pc.out16(0x3C4, 0x0302);
  scroller_step(pc, data, show.scroller);
  EXPECT_EQ(glyph_at(16079), 1);
  EXPECT_EQ(column_at(16079), 0);
  for (int d = 0; d < 16; ++d) EXPECT_EQ(plane(2, 16079 + 160 * d), right_dot(0, d));
  EXPECT_EQ(pc.vga.crtc(0x0C), 0x3E);
  EXPECT_EQ(pc.vga.crtc(0x0D), 0x81);
  EXPECT_EQ(pc.vga.start_address(), 16001);
  EXPECT_EQ(pc.vga.sequencer(0x02), 0x0F);
}

TEST_F(ScrollerFixture, BandMovesOneByteAStepAndTakesACharacterEveryEight) {
  set_text("AB");
  init_scroller(pc, data, show.scroller);
  for (int step = 0; step < 16; ++step) {
    scroller_step(pc, data, show.scroller);
    EXPECT_EQ(pc.vga.start_address(), 16001 + step);
    EXPECT_EQ(glyph_at(16079 + step), step / 8);
    EXPECT_EQ(column_at(16079 + step), step % 8);
  }
}

TEST_F(ScrollerFixture, TextEndShowsABlankOnceThenGoesOnFromTheSecondCharacter) {
  set_text("ABC");
  init_scroller(pc, data, show.scroller);
  std::vector<int> glyphs;
  for (int step = 0; step < 8 * 9; ++step) {
    scroller_step(pc, data, show.scroller);
    if (step % 8 == 0) glyphs.push_back(glyph_at(16079 + step));
  }
  EXPECT_EQ(glyphs, (std::vector<int>{0, 1, 2, -1, 1, 2, -1, 1, 2}));
}

TEST_F(ScrollerFixture, SpaceAtAndCodesWithoutAGlyphShowTheBlankInPlanesZeroAndTwoOnly) {
  // Memory the blank glyph draws over, and planes 1 and 3 that nothing touches.
  for (std::uint32_t a = 16000; a < 16000 + 40 * 80; ++a) pc.write8(0xA000, std::uint16_t(a), untouched);
  set_text(" @\x01\x3F\x81\xFF\x80");
  init_scroller(pc, data, show.scroller);
  for (int step = 0; step < 8 * 7; ++step) scroller_step(pc, data, show.scroller);
  for (int c = 0; c < 6; ++c) {
    for (int j = 0; j < 8; ++j) EXPECT_EQ(glyph_at(16079 + 8 * c + j), -1) << c << " " << j;
  }
  EXPECT_EQ(glyph_at(16079 + 48), 63) << "0x80 is the font's last glyph";
  for (std::uint32_t a = 16000; a < 16000 + 40 * 80; ++a) {
    ASSERT_EQ(plane(1, a), untouched) << a;
    ASSERT_EQ(plane(3, a), untouched) << a;
  }
}

TEST_F(ScrollerFixture, WritePositionWrapsInsideTheWindow) {
  set_text("A");
  init_scroller(pc, data, show.scroller);
  show.scroller.write_position = 0xFFF0;
  scroller_step(pc, data, show.scroller);
  EXPECT_EQ(plane(0, 0xFFF0), left_dot(0));
  EXPECT_EQ(plane(0, 0xFFF0 + 160 - 0x10000), left_dot(0));
  EXPECT_EQ(pc.vga.start_address(), 0xFFF1 - 79);
}

}  // namespace
}  // namespace dravel
