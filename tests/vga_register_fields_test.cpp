#include "host/inspection/vga_register_fields.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/display_control.hpp"
#include "host/inspection/machine_snapshot.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

std::string field(const MachineSnapshot& s, const std::string& name) {
  for (const VgaField& f : vga_fields(s))
    if (f.name == name) return f.value;
  return "(no field " + name + ")";
}

// The adapter as the show sets it up, read back through a snapshot.
class VgaFieldsFixture : public ::testing::Test {
 protected:
  MachineSnapshot snapshot() {
    MachineSnapshot s;
    std::array<WaveStrip, 31> waves{};
    take_snapshot(*pc, pc->frame_number(), PlayingRow{}, waves, s);
    return s;
  }
  void set_mode(std::uint8_t mode) {
    Registers r{.ax = mode};
    pc->int10(r);
  }
  testing::TestHost host;
  std::unique_ptr<Machine> pc = std::make_unique<Machine>(MachineConfig{}, host);
};

TEST_F(VgaFieldsFixture, Mode13h) {
  set_mode(0x13);
  const MachineSnapshot s = snapshot();
  const CrtcScan scan = crtc_scan(s);
  EXPECT_EQ(scan.shift, 2u) << "chain 4 scans in doublewords";
  EXPECT_EQ(scan.line_step, 80u);
  EXPECT_EQ(scan.scans_per_row, 2u);
  EXPECT_EQ(scan.line_compare, 1023u);
  EXPECT_EQ(scan.lines_from_start(), 200u);
  EXPECT_EQ(scan.lines_from_zero(), 0u);
  EXPECT_EQ(split_rows(scan), "no split: all 200 rows from the start address");
  EXPECT_EQ(field(s, "chain 4"), "on");
  EXPECT_EQ(field(s, "map mask"), "Fh: planes 0, 1, 2, 3");
  EXPECT_EQ(graphics_registers(s)[5].value, 0x40) << "256-colour shift mode, as the BIOS sets it";
}

TEST_F(VgaFieldsFixture, PlanarModeWithTheCreditsSplit) {
  set_mode(0x13);
  enter_planar_mode(*pc);
  set_line_compare(*pc, 336);
  set_start_address(*pc, 16001);
  pc->out8(Vga::sequencer_index_port, 0x02);
  pc->out8(Vga::sequencer_data_port, 0x05);
  const MachineSnapshot s = snapshot();
  const CrtcScan scan = crtc_scan(s);
  EXPECT_EQ(scan.shift, 0u) << "byte mode";
  EXPECT_EQ(scan.line_compare, 336u) << "bit 8 from 07h";
  EXPECT_EQ(scan.lines_from_start(), 169u) << "scan lines 0 to 336: line 168 in part";
  EXPECT_EQ(scan.lines_from_zero(), 32u) << "scan lines 337 to 399: line 0 in part";
  EXPECT_EQ(field(s, "chain 4"), "off");
  EXPECT_EQ(field(s, "map mask"), "5h: planes 0, 2");
  EXPECT_EQ(field(s, "CRTC 00h-07h"), "writable");
  EXPECT_EQ(field(s, "start address").substr(0, 32), "3E81h = 16001: line 200, address") << field(s, "start address");
  EXPECT_EQ(crtc_registers(s)[0x18].name, "line compare");
  EXPECT_EQ(crtc_registers(s)[0x18].value, 0x50);
}

// The split cuts a pixel row when the line compare is even (its first scan line
// above, its second below): the two parts share it, so that they add up to 200.
TEST_F(VgaFieldsFixture, SplitRowsAddUpToTheScreen) {
  const struct {
    unsigned line_compare;
    const char* rows;
  } cases[] = {
      {64, "32.5 rows from the start address (scan lines 0 to 64), 167.5 from 0 (65 to 399)"},
      {336, "168.5 rows from the start address (scan lines 0 to 336), 31.5 from 0 (337 to 399)"},
      {63, "32 rows from the start address (scan lines 0 to 63), 168 from 0 (64 to 399)"},
      {0, "0.5 rows from the start address (scan lines 0 to 0), 199.5 from 0 (1 to 399)"},
      {398, "199.5 rows from the start address (scan lines 0 to 398), 0.5 from 0 (399 to 399)"},
      {399, "no split: all 200 rows from the start address"},
  };
  set_mode(0x13);
  enter_planar_mode(*pc);
  for (const auto& c : cases) {
    set_line_compare(*pc, std::uint16_t(c.line_compare));
    EXPECT_EQ(split_rows(crtc_scan(snapshot())), c.rows) << c.line_compare;
  }
}

}  // namespace
}  // namespace dravel
