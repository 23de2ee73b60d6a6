#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

struct MachineSnapshot;

// The VGA's registers as the inspector lists them, by name, and the fields the
// show's modes turn on decoded.
struct VgaRegister {
  std::uint8_t index;
  std::string_view name;
  std::uint8_t value;
};

struct VgaField {
  std::string name;
  std::string value;
};

std::vector<VgaRegister> crtc_registers(const MachineSnapshot& s);
std::vector<VgaRegister> sequencer_registers(const MachineSnapshot& s);
// This VGA has no ports for the graphics and attribute controllers: they hold
// what the BIOS mode set programs, given here for the mode.
std::vector<VgaRegister> graphics_registers(const MachineSnapshot& s);
std::vector<VgaRegister> attribute_registers(const MachineSnapshot& s);

std::vector<VgaField> vga_fields(const MachineSnapshot& s);

// How the CRTC walks display memory now: the shift from its address to a plane
// offset (2 doubleword, 1 word, 0 byte), the addresses from one line to the next
// (2 x Offset), the scan lines per pixel row and the 10-bit line compare.
struct CrtcScan {
  unsigned shift = 0;
  unsigned line_step = 0;
  unsigned scans_per_row = 1;
  unsigned line_compare = 0;
  // The 400 displayed scan lines: 0 to the line compare from the start address,
  // the rest from address 0.
  unsigned scan_lines_from_start = 0;
  unsigned scan_lines_from_zero = 0;
  // The memory lines each part shows, one the split cuts (a pixel row with one
  // scan line above the split and one below) counted in both.
  unsigned lines_from_start() const { return (scan_lines_from_start + scans_per_row - 1) / scans_per_row; }
  unsigned lines_from_zero() const { return (scan_lines_from_zero + scans_per_row - 1) / scans_per_row; }
};
CrtcScan crtc_scan(const MachineSnapshot& s);

// The split in pixel rows, a row it cuts shared between the two parts: "32.5 rows
// from the start address (scan lines 0 to 64), 167.5 from 0 (65 to 399)".
std::string split_rows(const CrtcScan& scan);

}  // namespace dravel
