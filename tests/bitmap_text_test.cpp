#include "graphics/bitmap_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "graphics/display_control.hpp"
#include "platform/machine.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::TestHost;

constexpr std::uint8_t background = 0xEE;

// Glyphs made for the test: 'L' has a left column on every row and a right column
// on the last drawn row; '|' is its two edge columns; rows 14 and 15 are set in
// every glyph and must never show.
constexpr std::array<std::uint8_t, 16> glyph_l{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                               0x80, 0x80, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 16> glyph_edges{0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
                                                   0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 16> glyph_ring{0x00, 0x3C, 0x42, 0x81, 0x81, 0x81, 0x81, 0x81,
                                                  0x81, 0x81, 0x42, 0x3C, 0x00, 0x00, 0xFF, 0xFF};

// A font and strings anywhere in conventional memory.
constexpr FarPointer font{0x1000, 0x0000};
constexpr std::uint16_t text_segment = 0x2000;

FarPointer after(FarPointer text, std::uint16_t bytes) { return {text.segment, std::uint16_t(text.offset + bytes)}; }

struct TextFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{}, host};

  void SetUp() override {
    put_glyph('L', glyph_l);
    put_glyph('|', glyph_edges);
    put_glyph(0xB0, glyph_ring);
  }
  void put_glyph(std::uint8_t code, const std::array<std::uint8_t, 16>& glyph) {
    std::memcpy(pc.memory.data() + font.linear() + code * 16, glyph.data(), 16);
  }
  void bios_mode_13() {
    Registers r;
    r.ax = 0x13;
    pc.int10(r);
    for (std::uint32_t a = 0; a < 64000; ++a) pc.write8(0xA000, std::uint16_t(a), background);
  }
  void planar() {
    enter_planar_mode(pc);
    for (std::uint32_t a = 0; a < 0x10000; ++a) pc.write8(0xA000, std::uint16_t(a), background);
  }
  // A string placed in memory; returns its address.
  FarPointer text(const char* s, std::uint16_t at = 0) {
    const FarPointer address{text_segment, at};
    std::memcpy(pc.memory.data() + address.linear(), s, std::strlen(s) + 1);
    return address;
  }
  // Mode 0x13 pixel.
  std::uint8_t at(int x, int y) { return pc.read8(0xA000, std::uint16_t(y * 320 + x)); }
  // Planar pixel x of memory line y.
  std::uint8_t planar_at(int x, int y) { return pc.vga.plane_byte(x & 3, std::uint16_t(y * 80 + x / 4)); }
  bool bit(const std::array<std::uint8_t, 16>& glyph, int k, int r) const {
    return k >= 0 && k < 8 && r >= 0 && r < 14 && (glyph[r] & (0x80 >> k));
  }
};

TEST_F(TextFixture, GlyphSetsOnlyItsBitsAndNeverRowsFourteenAndFifteen) {
  bios_mode_13();
  draw_glyph(pc, font, 0xB0, 3, 10 * 320 + 20);
  for (int y = 5; y < 30; ++y) {
    for (int x = 15; x < 35; ++x) {
      EXPECT_EQ(at(x, y), bit(glyph_ring, x - 20, y - 10) ? 3 : background) << x << "," << y;
    }
  }
}

TEST_F(TextFixture, ShadowedTextDrawsEachShadowOverThePreviousCharacter) {
  bios_mode_13();
  const FarPointer t = text("||");
  EXPECT_EQ(draw_text_shadowed(pc, font, t, 20 * 320 + 40), after(t, 3));
  for (int r = 0; r < 14; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(at(40, 20 + r), 15);
    EXPECT_EQ(at(39, 19 + r), 8) << "the shadow, one row up and one pixel left";
    // The first character's right column, one row up, is under the second's shadow.
    EXPECT_EQ(at(47, 19 + r), 8);
    EXPECT_EQ(at(48, 20 + r), 15);
    EXPECT_EQ(at(55, 20 + r), 15);
    EXPECT_EQ(at(54, 19 + r), 8);
  }
  EXPECT_EQ(at(47, 33), 15) << "the last row has no shadow over it";
  EXPECT_EQ(at(40, 34), background);
}

TEST_F(TextFixture, StringsEndAtTheirZeroAndFollowOneAnother) {
  bios_mode_13();
  const FarPointer empty = text("");
  EXPECT_EQ(draw_text_shadowed(pc, font, empty, 1000), after(empty, 1));
  for (std::uint32_t a = 0; a < 64000; ++a) ASSERT_EQ(pc.read8(0xA000, std::uint16_t(a)), background);

  const FarPointer first = text("L", 1);
  text("LL", 3);
  const FarPointer second = draw_text_shadowed(pc, font, first, 50 * 320);
  EXPECT_EQ(second, after(first, 2));
  EXPECT_EQ(draw_text_shadowed(pc, font, second, 80 * 320), after(second, 3));
  EXPECT_EQ(at(0, 50), 15);
  EXPECT_EQ(at(8, 50), background);
  EXPECT_EQ(at(0, 80), 15);
  EXPECT_EQ(at(8, 80), 15);
}

TEST_F(TextFixture, PositionsAreLinearAcrossLineEnds) {
  bios_mode_13();
  // Column 0: the shadow's left column is the last pixel of the line above.
  draw_text_shadowed(pc, font, text("L"), 30 * 320);
  for (int r = 0; r < 14; ++r) EXPECT_EQ(at(319, 28 + r), 8) << r;
  EXPECT_EQ(at(0, 30), 15);

  // A glyph that straddles the line end goes on at the start of the next line.
  draw_glyph(pc, font, 0xB0, 4, 100 * 320 + 316);
  for (int r = 0; r < 14; ++r) {
    for (int k = 0; k < 8; ++k) {
      const int x = 316 + k;
      const int y = 100 + r + x / 320;
      EXPECT_EQ(at(x % 320, y), bit(glyph_ring, k, r) ? 4 : background) << k << "," << r;
    }
  }
  // Offsets wrap at the end of the window instead of leaving it.
  draw_glyph(pc, font, 'L', 5, 0xFFFF);
  EXPECT_EQ(pc.read8(0xA000, 0xFFFF), 5);
  EXPECT_EQ(at(319, 0), 5);  // row 1 at 0xFFFF + 320
}

TEST_F(TextFixture, WideTextMakesEachGlyphPixelFourPixelsWide) {
  planar();
  const FarPointer t = text("L\xB0");
  EXPECT_EQ(draw_text_wide(pc, font, t, 10 * 80 + 2), after(t, 3));
  for (int r = 0; r < 14; ++r) {
    for (int x = 0; x < 80; ++x) {
      const int k = (x - 8) / 4;  // glyph pixel of 'L' from pixel 8 on
      const bool l = x >= 8 && x < 40 && bit(glyph_l, k, r);
      const bool ring = x >= 40 && x < 72 && bit(glyph_ring, (x - 40) / 4, r);
      EXPECT_EQ(planar_at(x, 10 + r), l || ring ? 101 : background) << x << "," << r;
    }
  }
}

TEST_F(TextFixture, PlanarShadowedGlyphIsColour101OverItsColour0Shadow) {
  planar();
  const FarPointer t = text("\xB0L");
  EXPECT_EQ(draw_text_planar_shadowed(pc, font, t, 20 * 80 + 5), after(t, 3));
  for (int y = 15; y < 40; ++y) {
    for (int x = 10; x < 40; ++x) {
      // The ring at pixel 20, line 20, and the 'L' eight pixels on.
      auto glyph_pixel = [&](int dx, int dy) {
        return bit(glyph_ring, x + dx - 20, y + dy - 20) || bit(glyph_l, x + dx - 28, y + dy - 20);
      };
      const std::uint8_t expected = glyph_pixel(1, 1) ? 101 : glyph_pixel(0, 0) ? 0 : background;
      EXPECT_EQ(planar_at(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(pc.vga.sequencer(0x02), 0x0F);
}

TEST_F(TextFixture, PlanarShadowedGlyphAtColumnZeroAndWithoutBits) {
  planar();
  pc.out16(0x3C4, 0x0302);
  draw_glyph_planar_shadowed(pc, font, ' ', 100);  // no bits at all
  EXPECT_EQ(pc.vga.sequencer(0x02), 0x0F);
  for (int a = 0; a < 4 * 1300; ++a) ASSERT_EQ(pc.vga.plane_byte(a & 3, std::uint16_t(a / 4)), background);

  draw_glyph_planar_shadowed(pc, font, 'L', 40 * 80);
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(planar_at(319, 38 + r), 101) << "plane 3 of the byte before the line: " << r;
    EXPECT_EQ(planar_at(0, 40 + r), r == 12 ? 101 : 0) << "the last row's 101 copy covers the shadow: " << r;
  }
}

}  // namespace
}  // namespace dravel
