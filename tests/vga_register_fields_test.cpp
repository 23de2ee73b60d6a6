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
  EXPECT_EQ(scan.rows_above_split, 200u);
  EXPECT_EQ(scan.rows_below_split, 0u);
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
  EXPECT_EQ(scan.rows_above_split, 169u) << "scan lines 0 to 336";
  EXPECT_EQ(scan.rows_below_split, 32u);
  EXPECT_EQ(field(s, "chain 4"), "off");
  EXPECT_EQ(field(s, "map mask"), "5h: planes 0, 2");
  EXPECT_EQ(field(s, "CRTC 00h-07h"), "writable");
  EXPECT_EQ(field(s, "start address").substr(0, 32), "3E81h = 16001: line 200, address") << field(s, "start address");
  EXPECT_EQ(crtc_registers(s)[0x18].name, "line compare");
  EXPECT_EQ(crtc_registers(s)[0x18].value, 0x50);
}

}  // namespace
}  // namespace dravel
