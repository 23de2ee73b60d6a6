#include "platform/vga.hpp"

#include <algorithm>
#include <cstring>

namespace dravel {

namespace {

// CRTC registers and bits.
constexpr std::uint8_t crtc_horizontal_display_end = 0x01;
constexpr std::uint8_t crtc_overflow = 0x07;
constexpr std::uint8_t overflow_line_compare_bit8 = 0x10;
constexpr std::uint8_t crtc_max_scan_line = 0x09;
constexpr std::uint8_t max_scan_line_double_scan = 0x80;
constexpr std::uint8_t max_scan_line_line_compare_bit9 = 0x40;
constexpr std::uint8_t max_scan_line_count = 0x1F;
constexpr std::uint8_t crtc_start_high = 0x0C;
constexpr std::uint8_t crtc_start_low = 0x0D;
constexpr std::uint8_t crtc_vertical_retrace_end = 0x11;
constexpr std::uint8_t vertical_retrace_end_protect = 0x80;
constexpr std::uint8_t crtc_offset = 0x13;
constexpr std::uint8_t crtc_underline = 0x14;
constexpr std::uint8_t underline_doubleword = 0x40;
constexpr std::uint8_t crtc_mode_control = 0x17;
constexpr std::uint8_t mode_control_byte_mode = 0x40;
constexpr std::uint8_t crtc_line_compare = 0x18;

struct ModeRegisters {
  std::uint8_t mode;
  std::array<std::uint8_t, 5> sequencer;
  std::array<std::uint8_t, 0x19> crtc;
};

// The values the BIOS mode sets leave in the sequencer and the CRTC.
// clang-format off
constexpr std::array<ModeRegisters, 3> mode_registers{{
    {0x03,
     {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF}},
    {0x12,
     {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF}},
    {0x13,
     {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF}},
}};
// clang-format on

// The sixteen colours every BIOS palette begins with.
// clang-format off
constexpr std::array<Vga::DacEntry, 16> standard_colours{{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

// Mode 0x13 follows them with a grey ramp.
constexpr std::array<std::uint8_t, 16> grey_ramp{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

constexpr std::uint32_t widen(std::uint8_t six_bits) { return std::uint32_t(six_bits << 2 | six_bits >> 4); }

}  // namespace

void Vga::reset() {
  memory_.fill(0);
  latched_start_ = 0;
  dac_at_retrace_ = dac_at_previous_retrace_ = {};
  sequencer_selected_ = 0;
  crtc_selected_ = 0;
  set_mode(0x03);
}

void Vga::set_mode(std::uint8_t mode) {
  const auto* registers = std::find_if(mode_registers.begin(), mode_registers.end(),
                                       [mode](const ModeRegisters& m) { return m.mode == mode; });
  if (registers == mode_registers.end()) return;  // not a mode this BIOS offers
  mode_ = mode;
  sequencer_ = registers->sequencer;
  crtc_ = registers->crtc;
  update_unchained_lanes();

  switch (mode) {
    case 0x12: memory_.fill(0); break;
    case 0x13:
      // The BIOS clears the 64 KiB it can see through chain 4: bytes 0, 4, 8, ...
      // of every plane. The other three quarters keep what they held.
      for (std::size_t offset = 0; offset < plane_size; offset += 4) {
        constexpr std::uint32_t zeros = 0;
        std::memcpy(memory_.data() + cell(std::uint16_t(offset)), &zeros, sizeof zeros);
      }
      break;
    default:
      // Text mode keeps its screen at B800 in conventional memory on this machine;
      // the planes keep what they hold.
      break;
  }
  reset_dac();
}

void Vga::reset_dac() {
  dac_.fill({});
  std::copy(standard_colours.begin(), standard_colours.end(), dac_.begin());
  if (mode_ == 0x13) {
    for (std::size_t i = 0; i < grey_ramp.size(); ++i) dac_[16 + i] = {grey_ramp[i], grey_ramp[i], grey_ramp[i]};
  }
  dac_write_index_ = 0;
  dac_component_ = 0;
  dac_pending_ = {};
}

std::uint16_t Vga::start_address() const { return std::uint16_t(crtc_[crtc_start_high] << 8 | crtc_[crtc_start_low]); }

std::uint16_t Vga::line_compare() const {
  return std::uint16_t(crtc_[crtc_line_compare] | (crtc_[crtc_overflow] & overflow_line_compare_bit8) << 4 |
                       (crtc_[crtc_max_scan_line] & max_scan_line_line_compare_bit9) << 3);
}

std::uint8_t Vga::read_port(std::uint16_t port, Ticks now) {
  if (port == input_status_1_port) return status_at(beam_at(now));  // the port a wait polls
  switch (port) {
    case sequencer_index_port: return sequencer_selected_;
    case sequencer_data_port: return sequencer(sequencer_selected_);
    case crtc_index_port: return crtc_selected_;
    case crtc_data_port: return crtc(crtc_selected_);
    case dac_write_index_port: return dac_write_index_;
    default: return 0xFF;
  }
}

Ticks Vga::stable_until(std::uint16_t port, Ticks now) const {
  if (port != input_status_1_port) return never;  // the rest change only when written
  return next_edge(beam_at(now));
}

void Vga::write_port(std::uint16_t port, std::uint8_t value, Ticks) {
  switch (port) {
    case sequencer_index_port: sequencer_selected_ = value; break;
    case sequencer_data_port:
      if (sequencer_selected_ < sequencer_.size()) sequencer_[sequencer_selected_] = value;
      update_unchained_lanes();
      break;
    case crtc_index_port: crtc_selected_ = value; break;
    case crtc_data_port: write_crtc(value); break;
    case dac_write_index_port:
      dac_write_index_ = value;
      dac_component_ = 0;
      break;
    case dac_data_port: write_dac(value); break;
    default: break;
  }
}

void Vga::write_crtc(std::uint8_t value) {
  const std::uint8_t index = crtc_selected_;
  if (index >= crtc_.size()) return;
  if (index <= crtc_overflow && (crtc_[crtc_vertical_retrace_end] & vertical_retrace_end_protect)) {
    // Protected, all but line compare bit 8 in the overflow register.
    if (index == crtc_overflow) {
      crtc_[index] = std::uint8_t((crtc_[index] & ~overflow_line_compare_bit8) | (value & overflow_line_compare_bit8));
    }
    return;
  }
  crtc_[index] = value;
}

void Vga::write_dac(std::uint8_t value) {
  const std::uint8_t component = value & 0x3F;
  switch (dac_component_) {
    case 0:
      dac_pending_.red = component;
      dac_component_ = 1;
      break;
    case 1:
      dac_pending_.green = component;
      dac_component_ = 2;
      break;
    default:
      dac_pending_.blue = component;
      dac_[dac_write_index_++] = dac_pending_;
      dac_component_ = 0;
      break;
  }
}

void Vga::write_window_bytes(std::uint16_t offset, const std::uint8_t* bytes, std::uint32_t count) {
  if (mode_ == 0x03) return;
  if (!chain4() || (sequencer_[seq_map_mask] & 0x0F) != 0x0F) {
    for (std::uint32_t i = 0; i < count; ++i) write_window(std::uint16_t(offset + i), bytes[i]);
    return;
  }
  // Chain 4 with every plane enabled: byte a goes to plane a & 3 at a & ~3, so
  // each aligned four fill one cell.
  std::uint8_t* const planes = memory_.data();
  const auto one = [&](std::uint32_t i) {
    const std::uint32_t a = offset + i;
    planes[cell(std::uint16_t(a & 0xFFFC)) + (a & 3)] = bytes[i];
  };
  std::uint32_t i = 0;
  for (; i < count && ((offset + i) & 3) != 0; ++i) one(i);
  for (; i + 4 <= count; i += 4) std::memcpy(planes + cell(std::uint16_t(offset + i)), bytes + i, 4);
  for (; i < count; ++i) one(i);
}

void Vga::start_retrace(Frame* frame) {
  if (frame) compose(*frame);
  latched_start_ = start_address();
  dac_at_previous_retrace_ = dac_at_retrace_;
  dac_at_retrace_ = dac_;
}

// Scan-out of the 256-colour modes. Each character clock the CRTC fetches the
// four planes at one address and shows them as four pixels, plane 0 leftmost; the
// address is the character counter shifted by the addressing mode. Lines start
// 2 x Offset counts apart, each row is scanned (max scan line + 1) times (twice
// more with double scan), and after the line that matches Line Compare the counter
// restarts at 0.
void Vga::compose(Frame& frame) const {
  frame.graphics = mode_ == 0x13;
  if (!frame.graphics) {  // text and 16-colour modes are not composed: the frame is black
    frame.pixels.fill(0);
    return;
  }

  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = widen(dac_[i].red) << 16 | widen(dac_[i].green) << 8 | widen(dac_[i].blue);
  }

  const unsigned shift = (crtc_[crtc_underline] & underline_doubleword)        ? 2
                         : (crtc_[crtc_mode_control] & mode_control_byte_mode) ? 0
                                                                               : 1;
  const unsigned line_step = 2u * crtc_[crtc_offset];
  const unsigned scans_per_row = ((crtc_[crtc_max_scan_line] & max_scan_line_count) + 1u) *
                                 ((crtc_[crtc_max_scan_line] & max_scan_line_double_scan) ? 2u : 1u);
  const unsigned characters = std::min<unsigned>(crtc_[crtc_horizontal_display_end] + 1u, Frame::width / 4);
  const unsigned compare = line_compare();

  unsigned row_start = latched_start_;
  unsigned row_scan = 0;
  unsigned previous_start = ~0u;
  std::uint32_t* out = frame.pixels.data();
  for (unsigned line = 0; line < Frame::height; ++line, out += Frame::width) {
    if (row_start == previous_start) {
      std::memcpy(out, out - Frame::width, Frame::width * sizeof *out);
    } else {
      std::uint32_t* pixel = out;
      for (unsigned c = 0; c < characters; ++c) {
        const std::uint8_t* planes = &memory_[cell(std::uint16_t((row_start + c) << shift))];
        pixel[0] = colours[planes[0]];
        pixel[1] = colours[planes[1]];
        pixel[2] = colours[planes[2]];
        pixel[3] = colours[planes[3]];
        pixel += 4;
      }
      std::fill(pixel, out + Frame::width, colours[0]);  // border past the display end
      previous_start = row_start;
    }
    if (line == compare) {
      row_start = 0;
      row_scan = 0;
    } else if (++row_scan == scans_per_row) {
      row_scan = 0;
      row_start = (row_start + line_step) & 0xFFFF;
    }
  }
}

}  // namespace dravel
