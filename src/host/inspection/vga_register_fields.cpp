#include "host/inspection/vga_register_fields.hpp"

#include <array>
#include <cstdio>

#include "host/inspection/machine_snapshot.hpp"

namespace dravel {
namespace {

constexpr unsigned displayed_scan_lines = 400;

// clang-format off
constexpr std::array<std::string_view, 0x19> crtc_names = {
    "horizontal total",       "horizontal display end", "start horizontal blanking", "end horizontal blanking",
    "start horizontal retrace", "end horizontal retrace", "vertical total",          "overflow",
    "preset row scan",        "maximum scan line",      "cursor start",              "cursor end",
    "start address high",     "start address low",      "cursor location high",      "cursor location low",
    "vertical retrace start", "vertical retrace end",   "vertical display end",      "offset",
    "underline location",     "start vertical blanking", "end vertical blanking",    "mode control",
    "line compare"};
// clang-format on
constexpr std::array<std::string_view, 5> sequencer_names = {"reset", "clocking mode", "map mask",
                                                             "character map select", "memory mode"};
constexpr std::array<std::string_view, 9> graphics_names = {"set/reset",     "enable set/reset",  "colour compare",
                                                            "data rotate",   "read map select",   "graphics mode",
                                                            "miscellaneous", "colour don't care", "bit mask"};
constexpr std::array<std::string_view, 5> attribute_control_names = {
    "mode control", "overscan colour", "colour plane enable", "horizontal pel panning", "colour select"};

struct ControllerValues {
  std::uint8_t mode;
  std::array<std::uint8_t, 9> graphics;
  std::array<std::uint8_t, 0x15> attribute;
};

// The standard BIOS tables for the three modes the show sets.
// clang-format off
constexpr std::array<ControllerValues, 3> bios_values{{
    {0x03,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00,
      0x0F, 0x08, 0x00}},
    {0x12,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00,
      0x0F, 0x00, 0x00}},
    {0x13,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00,
      0x0F, 0x00, 0x00}},
}};
// clang-format on

const ControllerValues& controller_values(std::uint8_t mode) {
  for (const ControllerValues& v : bios_values)
    if (v.mode == mode) return v;
  return bios_values[0];
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, value);
  return text;
}

std::string yes_no(bool on) { return on ? "on" : "off"; }

// Scan lines as pixel rows: "32", or "32.5" for one the split cuts.
std::string pixel_rows(unsigned scan_lines, unsigned scans_per_row) {
  const unsigned hundredths = scan_lines * 100 / scans_per_row;
  std::string text = std::to_string(hundredths / 100);
  if (hundredths % 100 == 0) return text;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%02u", hundredths % 100);
  text += fraction;
  if (text.back() == '0') text.pop_back();
  return text;
}

}  // namespace

std::vector<VgaRegister> crtc_registers(const MachineSnapshot& s) {
  std::vector<VgaRegister> registers;
  for (std::uint8_t i = 0; i < crtc_names.size(); ++i) registers.push_back({i, crtc_names[i], s.crtc[i]});
  return registers;
}

std::vector<VgaRegister> sequencer_registers(const MachineSnapshot& s) {
  std::vector<VgaRegister> registers;
  for (std::uint8_t i = 0; i < sequencer_names.size(); ++i)
    registers.push_back({i, sequencer_names[i], s.sequencer[i]});
  return registers;
}

std::vector<VgaRegister> graphics_registers(const MachineSnapshot& s) {
  std::vector<VgaRegister> registers;
  const ControllerValues& v = controller_values(s.mode);
  for (std::uint8_t i = 0; i < graphics_names.size(); ++i) registers.push_back({i, graphics_names[i], v.graphics[i]});
  return registers;
}

std::vector<VgaRegister> attribute_registers(const MachineSnapshot& s) {
  std::vector<VgaRegister> registers;
  const ControllerValues& v = controller_values(s.mode);
  for (std::uint8_t i = 0; i < 0x10; ++i) registers.push_back({i, "palette", v.attribute[i]});
  for (std::uint8_t i = 0x10; i < v.attribute.size(); ++i)
    registers.push_back({i, attribute_control_names[i - 0x10], v.attribute[i]});
  return registers;
}

CrtcScan crtc_scan(const MachineSnapshot& s) {
  CrtcScan scan;
  const std::uint8_t max_scan_line = s.crtc[0x09];
  scan.shift = (s.crtc[0x14] & 0x40) ? 2 : (s.crtc[0x17] & 0x40) ? 0 : 1;
  scan.line_step = 2u * s.crtc[0x13];
  scan.scans_per_row = ((max_scan_line & 0x1F) + 1u) * ((max_scan_line & 0x80) ? 2u : 1u);
  scan.line_compare = s.crtc[0x18] | (s.crtc[0x07] & 0x10) << 4 | (max_scan_line & 0x40) << 3;
  scan.scan_lines_from_start = std::min(displayed_scan_lines, scan.line_compare + 1);
  scan.scan_lines_from_zero = displayed_scan_lines - scan.scan_lines_from_start;
  return scan;
}

std::string split_rows(const CrtcScan& scan) {
  const unsigned last = displayed_scan_lines - 1;
  const std::string from_start = pixel_rows(scan.scan_lines_from_start, scan.scans_per_row);
  if (scan.scan_lines_from_zero == 0) return "no split: all " + from_start + " rows from the start address";
  const unsigned split = scan.scan_lines_from_start;
  return from_start + " rows from the start address (scan lines 0 to " + std::to_string(split - 1) + "), " +
         pixel_rows(scan.scan_lines_from_zero, scan.scans_per_row) + " from 0 (" + std::to_string(split) + " to " +
         std::to_string(last) + ")";
}

std::vector<VgaField> vga_fields(const MachineSnapshot& s) {
  const CrtcScan scan = crtc_scan(s);
  const std::uint16_t start = std::uint16_t(s.crtc[0x0C] << 8 | s.crtc[0x0D]);
  const unsigned step = scan.line_step ? scan.line_step : 1;
  const char* addressing = scan.shift == 2 ? "doubleword (chain 4 scan-out)" : scan.shift == 1 ? "word" : "byte";
  const std::uint8_t map_mask = s.sequencer[0x02] & 0x0F;
  std::string planes;
  for (int p = 0; p < 4; ++p)
    if (map_mask & (1 << p)) planes += (planes.empty() ? "" : ", ") + std::to_string(p);
  const ControllerValues& controllers = controller_values(s.mode);

  return {
      {"mode",
       hex(s.mode, 2) + (s.mode == 0x13 && !(s.sequencer[0x04] & 0x08) ? ", unchained (planar 320 x 200)" : "")},
      {"start address", hex(start, 4) + " = " + std::to_string(start) + ": line " + std::to_string(start / step) +
                            ", address " + std::to_string(start % step) + " of the line; this frame scanned from " +
                            hex(s.latched_start, 4)},
      {"line compare", std::to_string(scan.line_compare) + " (18h = " + hex(s.crtc[0x18], 2) +
                           ", bit 8 in 07h bit 4 = " + std::to_string((s.crtc[0x07] >> 4) & 1) +
                           ", bit 9 in 09h bit 6 = " + std::to_string((s.crtc[0x09] >> 6) & 1) +
                           "): " + split_rows(scan)},
      {"offset", std::to_string(s.crtc[0x13]) + ": lines " + std::to_string(scan.line_step) + " addresses apart"},
      {"maximum scan line", std::to_string(s.crtc[0x09] & 0x1F) + ", double scan " + yes_no(s.crtc[0x09] & 0x80) +
                                ": each pixel row " + std::to_string(scan.scans_per_row) + " scan lines"},
      {"horizontal display end", std::to_string(s.crtc[0x01] + 1) + " character clocks"},
      {"addressing", addressing},
      {"CRTC 00h-07h", (s.crtc[0x11] & 0x80) ? "write-protected" : "writable"},
      {"chain 4", yes_no(s.sequencer[0x04] & 0x08)},
      {"map mask", hex(map_mask, 1) + (planes.empty() ? ": no plane" : ": planes " + planes)},
      {"panning", "pel panning " + std::to_string(controllers.attribute[0x13] & 0x0F) + ", byte panning " +
                      std::to_string((s.crtc[0x08] >> 5) & 3) + ", preset row scan " +
                      std::to_string(s.crtc[0x08] & 0x1F)},
  };
}

}  // namespace dravel
