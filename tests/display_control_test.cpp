#include "graphics/display_control.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/machine.hpp"
#include "test_host.hpp"
#include "timer_handler.hpp"

namespace dravel {
namespace {

using testing::TestHost;

struct DisplayFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{}, host};
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();

  void bios_mode(std::uint8_t mode) {
    Registers r;
    r.ax = mode;
    pc.int10(r);
  }
  // The next frame that ends after now, as the front end would get it.
  const Frame& next_frame() {
    const std::uint64_t wanted = pc.frame_number() + 1;
    host.want_frame = [wanted](std::uint64_t n) { return n == wanted; };
    host.on_frame = [this](std::uint64_t, const Frame& f) { *frame = f; };
    pc.advance_to((wanted + 1) * ticks_per_frame);
    return *frame;
  }
  std::uint32_t pixel(int x, int line) const { return frame->pixels[line * Frame::width + x]; }
  Ticks line_of_frame() const { return pc.now() % ticks_per_frame / ticks_per_line; }
};

TEST_F(DisplayFixture, PlanarModeIsUnchainedZeroedAndShowsFourPixelsPerByte) {
  bios_mode(0x13);
  pc.vga.write_port(0x3C4, 0x04, 0);
  pc.vga.write_port(0x3C5, 0x06, 0);  // unchained: every plane byte reachable
  for (unsigned a = 0; a < 0x10000; a += 7) pc.write8(0xA000, std::uint16_t(a), 0x33);

  enter_planar_mode(pc);
  EXPECT_EQ(pc.vga.sequencer(0x02), 0x0F);
  EXPECT_EQ(pc.vga.sequencer(0x04) & 0x08, 0) << "chain 4 off";
  EXPECT_EQ(pc.vga.crtc(0x11), 0x00);
  EXPECT_EQ(pc.vga.crtc(0x01), 79);
  EXPECT_EQ(pc.vga.crtc(0x13), 40);
  EXPECT_EQ(pc.vga.crtc(0x14) & 0x40, 0) << "doubleword off";
  EXPECT_EQ(pc.vga.crtc(0x17), 0xE3);
  EXPECT_EQ(pc.vga.start_address(), 0);
  for (int p = 0; p < 4; ++p) {
    for (unsigned a = 0; a < 0x10000; a += 7) ASSERT_EQ(pc.vga.plane_byte(p, std::uint16_t(a)), 0) << p << " " << a;
  }

  const std::uint8_t white[] = {63, 63, 63};
  write_palette(pc, 9, 1, white);
  pc.write8(0xA000, 81, 9);
  next_frame();
  for (int x = 0; x < 12; ++x) {
    const std::uint32_t expected = x >= 4 && x <= 7 ? 0xFFFFFF : 0;
    EXPECT_EQ(pixel(x, 2), expected) << x;
    EXPECT_EQ(pixel(x, 3), expected) << x;
    EXPECT_EQ(pixel(x, 0), 0u) << x;
  }

  pc.write8(0xA000, 81, 0);
  pc.out16(0x3C4, 0x0402);
  pc.write8(0xA000, 81, 9);
  next_frame();
  for (int x = 0; x < 12; ++x) EXPECT_EQ(pixel(x, 2), x == 6 ? 0xFFFFFFu : 0u) << x;
}

TEST_F(DisplayFixture, LineCompareSpreadsItsTenBitsOverThreeRegisters) {
  enter_planar_mode(pc);
  struct Case {
    std::uint16_t value;
    std::uint8_t r18, r07, r09;
  };
  // Mode 0x13 leaves 0x07 = 0x1F and 0x09 = 0x41; the other bits stay.
  for (const Case c : {Case{64, 0x40, 0x0F, 0x01}, Case{336, 0x50, 0x1F, 0x01}, Case{0x3FF, 0xFF, 0x1F, 0x41},
                       Case{64, 0x40, 0x0F, 0x01}}) {
    SCOPED_TRACE(c.value);
    set_line_compare(pc, c.value);
    EXPECT_EQ(pc.vga.crtc(0x18), c.r18);
    EXPECT_EQ(pc.vga.crtc(0x07), c.r07);
    EXPECT_EQ(pc.vga.crtc(0x09), c.r09);
    EXPECT_EQ(pc.vga.line_compare(), c.value);
  }
}

TEST_F(DisplayFixture, StartAddressIsWrittenHighThenLowWithInterruptsOff) {
  // A timer interrupt every 1.7 us looks at the start address between any two accesses.
  std::vector<std::uint16_t> seen;
  pc.cli();
  testing::install_timer_handler(pc, 2, [&] {
    seen.push_back(pc.vga.start_address());
    pc.out8(0x20, 0x20);
  });
  pc.sti();
  pc.set_tracing(true);
  set_start_address(pc, 16001);
  pc.in8(0x21);
  pc.in8(0x21);

  std::vector<std::pair<std::uint16_t, std::uint8_t>> crtc_writes;
  for (const PortAccess& a : pc.trace()) {
    if (a.write && (a.port == 0x3D4 || a.port == 0x3D5)) crtc_writes.emplace_back(a.port, a.value);
  }
  EXPECT_EQ(crtc_writes, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                             {0x3D4, 0x0C}, {0x3D5, 0x3E}, {0x3D4, 0x0D}, {0x3D5, 0x81}}));
  EXPECT_TRUE(pc.interrupts_enabled());
  EXPECT_EQ(pc.vga.start_address(), 16001);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 16001);
  for (std::uint16_t s : seen) EXPECT_TRUE(s == 0 || s == 16001) << "half-written start address " << s;
}

TEST_F(DisplayFixture, SplitScreenShowsTheBandAboveAndMemoryFromZeroBelow) {
  enter_planar_mode(pc);
  const std::array<std::uint8_t, 6> colours = {63, 0, 0, 0, 63, 0};
  write_palette(pc, 1, 2, colours.data());
  for (unsigned x = 0; x < 80; ++x) {
    pc.write8(0xA000, std::uint16_t(x), 1);          // memory line 0
    pc.write8(0xA000, std::uint16_t(16001 + x), 2);  // the band's first line
  }
  set_line_compare(pc, 64);
  set_start_address(pc, 16001);
  next_frame();
  EXPECT_EQ(pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(pixel(319, 1), 0x00FF00u);
  EXPECT_EQ(pixel(0, 64), 0u);
  EXPECT_EQ(pixel(0, 65), 0xFF0000u);
  EXPECT_EQ(pixel(319, 66), 0xFF0000u);
  EXPECT_EQ(pixel(0, 67), 0u);
}

TEST_F(DisplayFixture, WaitRetraceReturnsAtTheEndOfTheRetraceUnderWay) {
  pc.advance_to(3 * ticks_per_frame + 413 * ticks_per_line);
  wait_retrace(pc);
  EXPECT_EQ(pc.frame_number(), 3u);
  EXPECT_EQ(line_of_frame(), 415u);
  EXPECT_FALSE(pc.in8(0x3DA) & 0x08);

  wait_retrace(pc);  // from the start of the next frame: a whole frame
  EXPECT_EQ(pc.frame_number(), 4u);
  EXPECT_EQ(line_of_frame(), 415u);
}

TEST_F(DisplayFixture, WritePaletteFillsConsecutiveEntries) {
  const std::array<std::uint8_t, 9> components = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  write_palette(pc, 255, 3, components.data());
  EXPECT_EQ(pc.vga.dac(255), (Vga::DacEntry{1, 2, 3}));
  EXPECT_EQ(pc.vga.dac(0), (Vga::DacEntry{4, 5, 6}));
  EXPECT_EQ(pc.vga.dac(1), (Vga::DacEntry{7, 8, 9}));
}

TEST_F(DisplayFixture, TitleFadeDimsEntryFifteenThenBlacksOutAllButEntryZero) {
  bios_mode(0x13);
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(1 + i % 60);
  write_palette(pc, 0, 256, palette.data());
  const Vga::DacEntry entry0 = pc.vga.dac(0);

  std::vector<std::uint8_t> entry15;
  host.on_retrace = [&](std::uint64_t, Machine& m) {
    const Vga::DacEntry e = m.vga.dac(15);
    if (e.red == e.green && e.green == e.blue && (entry15.empty() || entry15.back() != e.red)) entry15.push_back(e.red);
  };
  const std::uint64_t start = pc.frame_number();
  fade_title_scene(pc);
  const std::uint64_t frames = pc.frame_number() - start;
  EXPECT_GE(frames, 301u);
  EXPECT_LE(frames, 303u);

  EXPECT_EQ(pc.vga.dac(0), entry0);
  for (unsigned i = 1; i < 256; ++i) EXPECT_EQ(pc.vga.dac(std::uint8_t(i)), Vga::DacEntry{}) << i;
  std::vector<std::uint8_t> expected;
  for (int level = 63; level >= 1; --level) expected.push_back(std::uint8_t(level));
  EXPECT_EQ(entry15, expected);
}

}  // namespace
}  // namespace dravel
