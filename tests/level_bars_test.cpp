#include "graphics/level_bars.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "graphics/display_control.hpp"
#include "platform/machine.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::TestHost;

constexpr std::uint8_t untouched = 0xEE;

struct BarsFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{}, host};

  void SetUp() override {
    enter_planar_mode(pc);
    for (std::uint32_t a = 0; a < 0x10000; ++a) pc.write8(0xA000, std::uint16_t(a), untouched);
  }
  std::uint8_t byte(std::uint32_t offset) { return pc.vga.plane_byte(0, std::uint16_t(offset)); }
  // Every plane holds the same byte everywhere after a Map Mask 0x0F write.
  void expect_planes_agree() {
    for (std::uint32_t a = 0; a < 0x10000; ++a) {
      for (int p = 1; p < 4; ++p) ASSERT_EQ(pc.vga.plane_byte(p, std::uint16_t(a)), byte(a)) << a;
    }
  }
};

std::uint8_t lit(unsigned cell, unsigned level) { return cell <= level ? std::uint8_t(cell + 1) : 0; }

TEST_F(BarsFixture, PaletteRunsFromGreenToRedInEntriesTwoToSixtyFour) {
  std::array<std::uint8_t, 768> grey{};
  grey.fill(7);
  write_palette(pc, 0, 256, grey.data());
  pc.set_tracing(true);
  set_bar_palette(pc);
  EXPECT_EQ(pc.vga.dac(2), (Vga::DacEntry{1, 62, 0}));
  EXPECT_EQ(pc.vga.dac(33), (Vga::DacEntry{32, 31, 0}));
  EXPECT_EQ(pc.vga.dac(64), (Vga::DacEntry{63, 0, 0}));
  for (unsigned i : {0u, 1u, 65u, 128u, 255u}) EXPECT_EQ(pc.vga.dac(std::uint8_t(i)), (Vga::DacEntry{7, 7, 7})) << i;

  std::vector<std::uint8_t> indices;
  for (const PortAccess& a : pc.trace()) {
    if (a.write && a.port == 0x3C8) indices.push_back(a.value);
  }
  ASSERT_EQ(indices.size(), 63u);
  EXPECT_EQ(indices.front(), 64);
  EXPECT_EQ(indices.back(), 2);
}

TEST_F(BarsFixture, UprightBarFillsFromTheBottomLine) {
  for (unsigned level : {0u, 1u, 32u, 63u, 64u, 0xFFFFu}) {
    SCOPED_TRACE(level);
    draw_vertical_bar(pc, std::uint16_t(level), 8006);
    for (unsigned t = 0; t < 63; ++t) {
      const std::uint32_t line = 8006 + 80 * t;
      for (unsigned x = 0; x < 8; ++x) ASSERT_EQ(byte(line + x), lit(63 - t, level)) << t << " " << x;
      EXPECT_EQ(byte(line - 1), untouched);
      EXPECT_EQ(byte(line + 8), untouched);
    }
    EXPECT_EQ(byte(8006 - 80), untouched);
    EXPECT_EQ(byte(8006 + 80 * 63), untouched);
  }
  EXPECT_EQ(byte(12966), 2) << "cell 1 on line 162";
  EXPECT_EQ(byte(12973), 2);
  expect_planes_agree();
}

TEST_F(BarsFixture, SlantedBarFillsFromTheLeft) {
  for (unsigned level : {0u, 1u, 40u, 63u, 64u, 0xFFFFu}) {
    SCOPED_TRACE(level);
    draw_slanted_bar(pc, std::uint16_t(level), 640);
    for (unsigned line = 0; line < 4; ++line) {
      // Line 0 holds bytes 3 to 65, line 3 bytes 0 to 62.
      const unsigned first = 3 - line;
      for (unsigned x = 0; x < 80; ++x) {
        const std::uint8_t expected = x < first || x > first + 62 ? untouched : lit(x - first + 1, level);
        ASSERT_EQ(byte(640 + 80 * line + x), expected) << line << " " << x;
      }
    }
    EXPECT_EQ(byte(639), untouched);
    EXPECT_EQ(byte(640 + 320), untouched);
  }
}

TEST_F(BarsFixture, BarsWrapInsideTheWindow) {
  draw_vertical_bar(pc, 63, 0xFFFC);
  EXPECT_EQ(byte(0xFFFC), 64);
  EXPECT_EQ(byte(0x0003), 64);
  EXPECT_EQ(byte(0xFFFC + 80 * 62 - 0x10000), 2);
  draw_slanted_bar(pc, 63, 0xFFC0);
  EXPECT_EQ(byte(0xFFC0 + 80 * 3 - 0x10000), 2);
}

}  // namespace
}  // namespace dravel
