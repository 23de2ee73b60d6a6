#include "platform/vga.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace dravel {
namespace {

// The adapter alone, driven through its ports as the CPU would.
struct VgaFixture : ::testing::Test {
  std::unique_ptr<Vga> vga = std::make_unique<Vga>();
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();

  void SetUp() override { vga->reset(); }

  void seq(std::uint8_t index, std::uint8_t value) {
    vga->write_port(0x3C4, index, 0);
    vga->write_port(0x3C5, value, 0);
  }
  void crtc(std::uint8_t index, std::uint8_t value) {
    vga->write_port(0x3D4, index, 0);
    vga->write_port(0x3D5, value, 0);
  }
  void dac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    vga->write_port(0x3C8, index, 0);
    for (std::uint8_t c : {r, g, b}) vga->write_port(0x3C9, c, 0);
  }
  // Mode 0x13 made unchained as the show does it: chain 4 and doubleword off,
  // byte mode, 80-byte lines.
  void planar() {
    vga->set_mode(0x13);
    crtc(0x11, 0x00);
    seq(0x04, 0x06);
    crtc(0x14, 0x00);
    crtc(0x17, 0xE3);
  }
  void fill_all_planes(std::uint8_t value) {
    seq(0x02, 0x0F);
    for (unsigned a = 0; a < 0x10000; ++a) vga->write_window(std::uint16_t(a), value);
  }
  std::uint32_t pixel(int x, int line) const { return frame->pixels[line * Frame::width + x]; }
  void compose() { vga->start_retrace(frame.get()); }
};

TEST_F(VgaFixture, ModeSetsLeaveTheirRegisterValues) {
  struct Case {
    std::uint8_t mode, map_mask, memory_mode, retrace_end, underline, mode_control;
  };
  for (const Case c : {Case{0x03, 0x03, 0x02, 0x8E, 0x1F, 0xA3}, Case{0x12, 0x0F, 0x06, 0x8C, 0x00, 0xE3},
                       Case{0x13, 0x0F, 0x0E, 0x8E, 0x40, 0xA3}}) {
    SCOPED_TRACE(int(c.mode));
    crtc(0x0C, 0x12);
    seq(0x02, 0x01);
    vga->set_mode(c.mode);
    EXPECT_EQ(vga->mode(), c.mode);
    EXPECT_EQ(vga->sequencer(0x02), c.map_mask);
    EXPECT_EQ(vga->sequencer(0x04), c.memory_mode);
    EXPECT_EQ(vga->crtc(0x11), c.retrace_end);
    EXPECT_EQ(vga->crtc(0x13), 0x28);
    EXPECT_EQ(vga->crtc(0x14), c.underline);
    EXPECT_EQ(vga->crtc(0x17), c.mode_control);
    EXPECT_EQ(vga->start_address(), 0);
    EXPECT_EQ(vga->line_compare(), 0x3FF);
    EXPECT_EQ(vga->dac(0), Vga::DacEntry{});
  }
}

TEST_F(VgaFixture, ModeSetsClearWhatTheBiosClears) {
  planar();
  fill_all_planes(0x5A);
  vga->set_mode(0x13);  // reaches bytes 0, 4, 8, ... of each plane only
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(vga->plane_byte(p, 0), 0);
    EXPECT_EQ(vga->plane_byte(p, 0xFFFC), 0);
    EXPECT_EQ(vga->plane_byte(p, 1), 0x5A);
    EXPECT_EQ(vga->plane_byte(p, 0xFFFF), 0x5A);
  }
  vga->set_mode(0x12);
  for (int p = 0; p < 4; ++p) {
    for (unsigned a = 0; a < 0x10000; a += 0x101) EXPECT_EQ(vga->plane_byte(p, std::uint16_t(a)), 0);
  }
}

TEST_F(VgaFixture, ChainFourSpreadsTheWindowOverThePlanes) {
  vga->set_mode(0x13);
  vga->write_window(0x1235, 0xAB);  // plane 1, plane offset 0x1234
  EXPECT_EQ(vga->plane_byte(1, 0x1234), 0xAB);
  EXPECT_EQ(vga->plane_byte(1, 0x1235), 0x00);
  EXPECT_EQ(vga->plane_byte(0, 0x1234), 0x00);
  EXPECT_EQ(vga->read_window(0x1235), 0xAB);
  EXPECT_EQ(vga->read_window(0x1234), 0x00);

  seq(0x02, 0x0D);  // plane 1 masked off
  vga->write_window(0x1235, 0xCD);
  vga->write_window(0x1236, 0xCD);
  EXPECT_EQ(vga->read_window(0x1235), 0xAB);
  EXPECT_EQ(vga->read_window(0x1236), 0xCD);
}

TEST_F(VgaFixture, UnchainedWritesReachThePlanesOfTheMapMask) {
  planar();
  struct Case {
    std::uint8_t mask;
    std::array<std::uint8_t, 4> planes;
  };
  for (const Case c : {Case{0x0F, {7, 7, 7, 7}}, Case{0x04, {0, 0, 7, 0}}, Case{0x05, {7, 0, 7, 0}},
                       Case{0x00, {0, 0, 0, 0}}, Case{0xF8, {0, 0, 0, 7}}}) {
    SCOPED_TRACE(int(c.mask));
    seq(0x02, 0x0F);
    vga->write_window(0xFFFF, 0);
    seq(0x02, c.mask);
    vga->write_window(0xFFFF, 7);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vga->plane_byte(p, 0xFFFF), c.planes[p]);
  }
}

// A word is its low byte at the offset and its high byte at the next, wrapping at
// 64 KiB, each in the planes of the map mask; the cells around keep what they hold.
TEST_F(VgaFixture, UnchainedWordWritesFillTwoCellsLowByteFirst) {
  planar();
  struct Case {
    std::uint8_t mask;
    std::uint16_t offset;
  };
  for (const Case c : {Case{0x0F, 0x1234}, Case{0x05, 0x1234}, Case{0x08, 0x0001}, Case{0x00, 0x1234},
                       Case{0x0F, 0xFFFE}, Case{0x06, 0xFFFF}}) {
    SCOPED_TRACE(testing::Message() << int(c.mask) << " at " << c.offset);
    fill_all_planes(0x11);
    seq(0x02, c.mask);
    vga->write_window16(c.offset, 0xBBAA);
    const auto before = std::uint16_t(c.offset - 1), high = std::uint16_t(c.offset + 1),
               after = std::uint16_t(c.offset + 2);
    for (int p = 0; p < 4; ++p) {
      const bool enabled = (c.mask >> p) & 1;
      EXPECT_EQ(vga->plane_byte(p, c.offset), enabled ? 0xAA : 0x11) << p;
      EXPECT_EQ(vga->plane_byte(p, high), enabled ? 0xBB : 0x11) << p;
      EXPECT_EQ(vga->plane_byte(p, before), 0x11) << p;
      EXPECT_EQ(vga->plane_byte(p, after), 0x11) << p;
    }
  }
}

TEST_F(VgaFixture, TextModeDoesNotDecodeTheGraphicsWindow) {
  vga->write_window(0, 0x42);
  EXPECT_EQ(vga->plane_byte(0, 0), 0);
  EXPECT_EQ(vga->read_window(0), 0xFF);
  compose();
  EXPECT_FALSE(frame->graphics);
}

// A frame the adapter does not compose shows black, whatever the frame held: a
// snapshot of it must not depend on which frames were composed before.
TEST_F(VgaFixture, TextAndSixteenColourFramesAreBlackWhateverCameBefore) {
  for (std::uint8_t mode : {0x03, 0x12}) {
    vga->set_mode(0x13);
    dac(7, 63, 63, 63);
    fill_all_planes(7);
    compose();
    ASSERT_EQ(pixel(0, 0), 0xFFFFFFu);
    vga->set_mode(mode);
    compose();
    EXPECT_FALSE(frame->graphics);
    EXPECT_EQ(std::count(frame->pixels.begin(), frame->pixels.end(), 0u), Frame::width * Frame::height) << int(mode);
  }
}

TEST_F(VgaFixture, IndexedRegistersReadBackAndProtectTheirFirstEight) {
  vga->set_mode(0x13);  // 0x11 bit 7 set: 0x00 to 0x07 protected
  crtc(0x01, 0x27);
  crtc(0x07, 0x00);
  crtc(0x13, 0x55);
  EXPECT_EQ(vga->crtc(0x01), 0x4F);
  EXPECT_EQ(vga->crtc(0x07), 0x0F) << "only line compare bit 8 gets through the protection";
  EXPECT_EQ(vga->crtc(0x13), 0x55);

  crtc(0x11, 0x0E);
  crtc(0x01, 0x27);
  vga->write_port(0x3D4, 0x01, 0);
  EXPECT_EQ(vga->read_port(0x3D5, 0), 0x27);
  EXPECT_EQ(vga->read_port(0x3D4, 0), 0x01);
  vga->write_port(0x3C4, 0x04, 0);
  EXPECT_EQ(vga->read_port(0x3C5, 0), 0x0E);
}

TEST_F(VgaFixture, DacStepsAfterEveryThirdByteAndKeepsItsPlace) {
  vga->write_port(0x3C8, 254, 0);
  for (std::uint8_t c : {1, 2, 3, 4, 5}) vga->write_port(0x3C9, c, 0);
  EXPECT_EQ(vga->dac(254), (Vga::DacEntry{1, 2, 3}));
  EXPECT_EQ(vga->read_port(0x3C8, 0), 255);
  vga->write_port(0x3C9, 0xFF, 0);  // 6 bits kept
  EXPECT_EQ(vga->dac(255), (Vga::DacEntry{4, 5, 63}));
  for (std::uint8_t c : {9, 9, 9}) vga->write_port(0x3C9, c, 0);
  EXPECT_EQ(vga->dac(0), (Vga::DacEntry{9, 9, 9})) << "the index wraps after 255";

  vga->write_port(0x3C8, 7, 0);
  vga->write_port(0x3C9, 11, 0);
  vga->write_port(0x3C8, 8, 0);  // a new index starts a new entry
  for (std::uint8_t c : {21, 22, 23}) vga->write_port(0x3C9, c, 0);
  EXPECT_EQ(vga->dac(8), (Vga::DacEntry{21, 22, 23}));
  EXPECT_NE(vga->dac(7).red, 11);
}

// What a frame changed of the palette: the DAC at the last retrace against the
// retrace before, whether or not a frame was composed.
TEST_F(VgaFixture, TheDacAtThePreviousRetraceIsKept) {
  dac(3, 10, 20, 30);
  vga->start_retrace(nullptr);
  dac(3, 11, 21, 31);
  dac(4, 1, 2, 3);
  vga->start_retrace(nullptr);
  EXPECT_EQ(vga->dac_at_previous_retrace()[3], (Vga::DacEntry{10, 20, 30}));
  EXPECT_EQ(vga->dac(3), (Vga::DacEntry{11, 21, 31}));
  dac(5, 7, 7, 7);  // after the last retrace: in neither
  compose();
  EXPECT_EQ(vga->dac_at_previous_retrace()[3], (Vga::DacEntry{11, 21, 31}));
  EXPECT_EQ(vga->dac_at_previous_retrace()[4], (Vga::DacEntry{1, 2, 3}));
  EXPECT_NE(vga->dac_at_previous_retrace()[5], (Vga::DacEntry{7, 7, 7}));
}

TEST_F(VgaFixture, InputStatusFollowsTheBeamAndSaysWhenItWillChange) {
  const Ticks frame_start = 5 * ticks_per_frame;
  struct Case {
    Ticks line, dot;
    std::uint8_t status;
    Ticks next_edge_line, next_edge_dot;
  };
  for (const Case c : {
           Case{0, 0, 0x00, 0, 640},
           Case{0, 639, 0x00, 0, 640},
           Case{0, 640, 0x01, 1, 0},
           Case{399, 100, 0x00, 399, 640},
           Case{399, 700, 0x01, 412, 0},
           Case{400, 0, 0x01, 412, 0},
           Case{411, 799, 0x01, 412, 0},
           Case{412, 0, 0x09, 415, 0},
           Case{414, 799, 0x09, 415, 0},
           Case{415, 0, 0x01, 449, 0},
           Case{448, 799, 0x01, 449, 0},
       }) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << " dot " << c.dot);
    const Ticks now = frame_start + c.line * ticks_per_line + c.dot * ticks_per_dot + ticks_per_dot / 2;
    EXPECT_EQ(vga->read_port(0x3DA, now), c.status);
    const Ticks edge = frame_start + c.next_edge_line * ticks_per_line + c.next_edge_dot * ticks_per_dot;
    EXPECT_EQ(vga->stable_until(0x3DA, now), edge);
    EXPECT_EQ(vga->read_port(0x3DA, edge - 1), c.status);
    EXPECT_NE(vga->read_port(0x3DA, edge), c.status);
  }
}

// The first edge after `now` at which the bits in `mask` read otherwise, walked
// edge by edge; never when none does within three frames.
Ticks next_change_edge_by_edge(Vga& vga, std::uint8_t mask, Ticks now) {
  const std::uint8_t first = vga.read_port(0x3DA, now) & mask;
  for (Ticks at = vga.stable_until(0x3DA, now); at < now + 3 * ticks_per_frame; at = vga.stable_until(0x3DA, at))
    if ((vga.read_port(0x3DA, at) & mask) != first) return at;
  return never;
}

// The promise holds, and for the retrace bit alone it is as far as it can be, so a
// wait for the retrace skips to the read that sees it.
TEST_F(VgaFixture, TheStatusBitsAWaitLooksAtHoldUntilTheirNextChange) {
  const Ticks frame_start = 7 * ticks_per_frame;
  const auto at = [&](Ticks line, Ticks dot) { return frame_start + line * ticks_per_line + dot * ticks_per_dot; };
  for (const Ticks now : {at(0, 0), at(10, 100), at(10, 640) - 1, at(10, 640), at(399, 700), at(411, 799),
                          at(412, 0) - 1, at(412, 0), at(413, 5), at(415, 0) - 1, at(415, 0), at(448, 799)}) {
    for (const std::uint8_t mask : {0x00, 0x01, 0x08, 0x09, 0x80}) {
      SCOPED_TRACE(::testing::Message() << "at " << now << ", mask " << int(mask));
      const Ticks promise = vga->read_status(mask, now).bits_stable_until;
      const Ticks change = next_change_edge_by_edge(*vga, mask, now);
      EXPECT_GT(promise, now);
      EXPECT_LE(promise, change);
      if ((mask & 0x01) == 0) {
        EXPECT_EQ(promise, change);
      }
    }
  }
}

TEST_F(VgaFixture, Mode13ShowsEachPixelRowOnTwoScanLinesInWidenedColours) {
  vga->set_mode(0x13);
  dac(5, 63, 32, 1);
  vga->write_window(199 * 320 + 319, 5);
  vga->write_window(1 * 320 + 2, 5);
  compose();
  ASSERT_TRUE(frame->graphics);
  EXPECT_EQ(pixel(319, 398), 0xFF8204u);
  EXPECT_EQ(pixel(319, 399), 0xFF8204u);
  EXPECT_EQ(pixel(2, 2), 0xFF8204u);
  EXPECT_EQ(pixel(2, 3), 0xFF8204u);
  EXPECT_EQ(pixel(2, 1), 0u);
  EXPECT_EQ(pixel(3, 2), 0u);
}

TEST_F(VgaFixture, StartAddressTakesEffectFromTheFrameAfterTheRetrace) {
  vga->set_mode(0x13);
  dac(1, 63, 63, 63);
  vga->write_window(320 * 10 + 4, 1);  // row 10, pixel 4
  crtc(0x0C, 0x03);                    // 0x0320 x 4 bytes: ten rows of 320
  crtc(0x0D, 0x20);
  compose();
  EXPECT_EQ(pixel(4, 20), 0xFFFFFFu) << "the frame already scanned still had start 0";
  compose();
  EXPECT_EQ(pixel(4, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(4, 1), 0xFFFFFFu);
  EXPECT_EQ(vga->latched_start_address(), 0x0320);
}

TEST_F(VgaFixture, SplitScreenRestartsAtZeroAfterTheLineCompare) {
  planar();
  dac(1, 63, 0, 0);
  dac(2, 0, 63, 0);
  dac(3, 0, 0, 63);
  seq(0x02, 0x0F);
  for (unsigned x = 0; x < 80; ++x) {
    vga->write_window(std::uint16_t(x), 1);                    // memory line 0
    vga->write_window(std::uint16_t(16000 + x), 2);            // line 0 above the split
    vga->write_window(std::uint16_t(16000 + 32 * 80 + x), 3);  // the band's line 32
  }
  crtc(0x0C, 16000 >> 8);
  crtc(0x0D, 16000 & 0xFF);
  crtc(0x18, 64);
  crtc(0x07, vga->crtc(0x07) & ~0x10);
  crtc(0x09, vga->crtc(0x09) & ~0x40);
  compose();
  compose();
  EXPECT_EQ(pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(pixel(319, 1), 0x00FF00u);
  EXPECT_EQ(pixel(0, 2), 0u);
  EXPECT_EQ(pixel(160, 64), 0x0000FFu) << "line 64 is still above the split";
  EXPECT_EQ(pixel(0, 65), 0xFF0000u);
  EXPECT_EQ(pixel(319, 66), 0xFF0000u) << "the first memory line is scanned twice";
  EXPECT_EQ(pixel(0, 67), 0u);
}

TEST_F(VgaFixture, ScanOutFollowsAddressingDoubleScanAndDisplayEnd) {
  planar();
  dac(9, 63, 63, 63);
  seq(0x02, 0x02);  // plane 1 of byte 1: pixel 5 in byte mode
  vga->write_window(1, 9);
  compose();
  EXPECT_EQ(pixel(5, 0), 0xFFFFFFu);

  crtc(0x17, 0xA3);  // word mode: address = counter x 2
  compose();
  EXPECT_EQ(pixel(5, 0), 0u);
  crtc(0x17, 0xE3);

  crtc(0x09, vga->crtc(0x09) | 0x80);  // double scan on top of two scans per row
  crtc(0x13, 0x01);                    // 2-byte lines: row 1 starts at byte 2
  seq(0x02, 0x01);
  vga->write_window(2, 9);
  compose();
  for (int line = 0; line < 4; ++line) EXPECT_EQ(pixel(5, line), 0xFFFFFFu) << line;
  EXPECT_EQ(pixel(0, 4), 0xFFFFFFu);
  EXPECT_EQ(pixel(5, 4), 0u);

  crtc(0x01, 0);  // one character clock shown; the rest is border in entry 0
  compose();
  EXPECT_EQ(pixel(5, 0), 0u);
  EXPECT_EQ(pixel(0, 4), 0xFFFFFFu);
}

}  // namespace
}  // namespace dravel
