#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/frame.hpp"
#include "platform/port_range.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// IBM VGA: sequencer, CRTC, DAC, input status 1, four 64 KiB planes behind the
// window at A000, and the scan-out that composes each frame.
//
// Only what the 320 x 200 modes need is modelled: the graphics and attribute
// controllers keep their BIOS values and have no ports here, so writes are write
// mode 0 without set/reset and unchained reads come from plane 0. Only the
// 256-colour modes are composed; a text or 16-colour frame has `graphics` false.
class Vga {
 public:
  // I/O ports: the adapter answers 0x3C0 to 0x3DF.
  static constexpr PortRange ports{0x3C0, 0x20};
  static constexpr std::uint16_t sequencer_index_port = 0x3C4;
  static constexpr std::uint16_t sequencer_data_port = 0x3C5;
  static constexpr std::uint16_t dac_write_index_port = 0x3C8;
  static constexpr std::uint16_t dac_data_port = 0x3C9;
  static constexpr std::uint16_t crtc_index_port = 0x3D4;
  static constexpr std::uint16_t crtc_data_port = 0x3D5;
  static constexpr std::uint16_t input_status_1_port = 0x3DA;

  // Input status 1.
  static constexpr std::uint8_t status_display_disabled = 0x01;  // outside display enable
  static constexpr std::uint8_t status_vertical_retrace = 0x08;

  // The frame's scan lines (ticks_per_line each, lines_per_frame of them).
  static constexpr Ticks displayed_lines = 400;
  static constexpr Ticks displayed_dots = 640;  // of each line's 800
  static constexpr Ticks retrace_start_line = 412;
  static constexpr Ticks retrace_end_line = 415;                                // first line after the retrace
  static constexpr Ticks display_end_in_line = displayed_dots * ticks_per_dot;  // where display enable ends

  static constexpr std::uint32_t plane_size = 0x10000;

  struct DacEntry {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const DacEntry&, const DacEntry&) = default;
  };

  void reset();                      // power-on: text mode 0x03 state
  void set_mode(std::uint8_t mode);  // what the BIOS mode set does to the adapter

  std::uint8_t read_port(std::uint16_t port, Ticks now);
  void write_port(std::uint16_t port, std::uint8_t value, Ticks now);
  // Until when a read of `port` keeps giving what it gives at `now` (now: no promise).
  Ticks stable_until(std::uint16_t port, Ticks now) const;
  // A read of input status 1 by a wait on the bits in `mask`: what it gives and
  // until when those bits keep their value, from one look at the beam.
  struct StatusRead {
    std::uint8_t status;
    Ticks bits_stable_until;
  };
  StatusRead read_status(std::uint8_t mask, Ticks now) const {
    const Beam beam = beam_at(now);
    return {status_at(beam), bits_stable_until(mask, beam)};
  }

  std::uint8_t read_window(std::uint16_t offset) const {
    if (mode_ == 0x03) return 0xFF;  // text mode decodes B800, not A000
    if (chain4()) return memory_[cell(offset & 0xFFFC) + (offset & 3)];
    return memory_[cell(offset)];
  }
  void write_window(std::uint16_t offset, std::uint8_t value) {
    if (chain4()) {
      store_chained(offset, value);
    } else {
      store_unchained(offset, value);
    }
  }
  // A word: the low byte at `offset`, the high byte at the next (wrapping at 64 KiB).
  void write_window16(std::uint16_t offset, std::uint16_t value) {
    if (chain4() || offset == 0xFFFF) {
      write_window(offset, std::uint8_t(value));
      write_window(std::uint16_t(offset + 1), std::uint8_t(value >> 8));
      return;
    }
    // Unchained, the two offsets are neighbouring cells: one masked store over both.
    std::uint8_t* planes = memory_.data() + cell(offset);
    std::uint64_t cell_bytes;
    std::memcpy(&cell_bytes, planes, 8);
    cell_bytes = (cell_bytes & ~unchained_lanes_) | (spread_over_cells(value) & unchained_lanes_);
    std::memcpy(planes, &cell_bytes, 8);
  }

  // `count` bytes written one by one from `offset` on; offset + count <= 64 KiB.
  void write_window_bytes(std::uint16_t offset, const std::uint8_t* bytes, std::uint32_t count);

  // The start of a vertical retrace: compose the frame just scanned (if `frame` is
  // not null), then latch the start address for the next one.
  void start_retrace(Frame* frame);

  // The adapter's state, for tools and tests.
  std::uint8_t mode() const { return mode_; }
  std::uint8_t plane_byte(int plane, std::uint16_t offset) const { return memory_[cell(offset) + (plane & 3)]; }
  std::uint8_t sequencer(std::uint8_t index) const { return index < sequencer_.size() ? sequencer_[index] : 0xFF; }
  std::uint8_t crtc(std::uint8_t index) const { return index < crtc_.size() ? crtc_[index] : 0xFF; }
  DacEntry dac(std::uint8_t index) const { return dac_[index]; }
  // The DAC as the retrace before the last one found it: what the frame composed
  // at the last retrace changed of the palette is where the two differ.
  const std::array<DacEntry, 256>& dac_at_previous_retrace() const { return dac_at_previous_retrace_; }
  std::uint16_t start_address() const;  // as the CRTC registers hold it now
  std::uint16_t latched_start_address() const { return latched_start_; }
  std::uint16_t line_compare() const;  // 10 bits from 0x18, 0x07 and 0x09

 private:
  // Plane p's byte at offset a lives at memory_[4a + p]: the four bytes the CRTC
  // fetches together, and the four planes a Map Mask 0x0F write fills, are adjacent.
  static constexpr std::size_t cell(std::uint16_t offset) { return std::size_t{offset} * 4; }
  static constexpr std::uint8_t seq_map_mask = 0x02;
  static constexpr std::uint8_t seq_memory_mode = 0x04;
  static constexpr std::uint8_t memory_mode_chain4 = 0x08;

  bool chain4() const { return sequencer_[seq_memory_mode] & memory_mode_chain4; }
  void store_chained(std::uint16_t offset, std::uint8_t value) {
    const unsigned plane = offset & 3;
    if (mode_ != 0x03 && (sequencer_[seq_map_mask] >> plane & 1)) memory_[cell(offset & 0xFFFC) + plane] = value;
  }
  // The four planes' bytes of a cell lie together: one masked word store.
  void store_unchained(std::uint16_t offset, std::uint8_t value) {
    std::uint8_t* planes = memory_.data() + cell(offset);
    std::uint32_t cell_bytes;
    std::memcpy(&cell_bytes, planes, 4);
    const auto lanes = std::uint32_t(unchained_lanes_);  // either cell's half
    cell_bytes = (cell_bytes & ~lanes) | (value * 0x01010101u & lanes);
    std::memcpy(planes, &cell_bytes, 4);
  }
  // What an unchained write to the window stores, looked at by every one: the map
  // mask's planes, and none in text mode, which decodes B800, not A000.
  void update_unchained_lanes() { unchained_lanes_ = mode_ == 0x03 ? 0 : plane_lanes[sequencer_[seq_map_mask] & 0x0F]; }
  // For each map mask, the bytes of two neighbouring cells' word that it enables:
  // plane p is the byte at address p of each cell, whatever the host's byte order,
  // so both halves of the word are alike and either is one cell's.
  static constexpr std::array<std::uint64_t, 16> plane_lanes = [] {
    std::array<std::uint64_t, 16> lanes{};
    for (unsigned mask = 0; mask < 16; ++mask)
      for (unsigned plane = 0; plane < 4; ++plane) {
        const unsigned shift = 8 * (std::endian::native == std::endian::little ? plane : 3 - plane);
        if ((mask >> plane) & 1) lanes[mask] |= std::uint64_t{0xFF000000FF} << shift;
      }
    return lanes;
  }();
  // The word's low byte in each plane of the first cell, its high byte in each of
  // the second, whatever the host's byte order.
  static std::uint64_t spread_over_cells(std::uint16_t value) {
    const std::uint64_t first = value & 0xFFu, second = value >> 8;
    const std::uint64_t bytes =
        std::endian::native == std::endian::little ? second << 32 | first : first << 32 | second;
    return bytes * 0x01010101u;  // each byte fills its cell's four
  }
  // Where the beam is at an instant: the start of its frame, the scan line, and how
  // far into the line. The PC's time runs on, so the frame is followed on from the
  // one the beam was last found in, as the CRTC counts its frames: one comparison
  // where a 64-bit division would be (WebAssembly divides in full, having no
  // multiply-high); an instant before that frame or past the next is found by
  // division. Within a frame a line's number fits 32-bit arithmetic: a line is
  // 2^5 times an odd number of ticks.
  struct Beam {
    Ticks frame_start, line, in_line;
  };
  static constexpr int line_shift = std::countr_zero(ticks_per_line);
  static_assert((ticks_per_frame >> line_shift) <= 0xFFFF'FFFF, "a frame's ticks over 2^5 fit 32 bits");
  Beam beam_at(Ticks t) const {
    Ticks in_frame = t - beam_frame_start_;
    if (in_frame >= 2 * ticks_per_frame) {  // before the frame too, by the unsigned wrap
      beam_frame_start_ = t - t % ticks_per_frame;
      in_frame = t - beam_frame_start_;
    } else if (in_frame >= ticks_per_frame) {
      beam_frame_start_ += ticks_per_frame;
      in_frame -= ticks_per_frame;
    }
    const Ticks line = std::uint32_t(in_frame >> line_shift) / std::uint32_t(ticks_per_line >> line_shift);
    return {beam_frame_start_, line, in_frame - line * ticks_per_line};
  }
  // Until when the bits of input status 1 in `mask` keep the value they have at
  // `beam`: the next edge while display enable is among them, else the retrace's
  // next start or end while its bit is, else never. A wait on those bits alone may
  // skip to there.
  static Ticks bits_stable_until(std::uint8_t mask, Beam beam) {
    if ((mask & status_display_disabled) != 0) return next_edge(beam);
    if ((mask & status_vertical_retrace) == 0) return never;
    if (beam.line < retrace_start_line) return beam.frame_start + retrace_start_line * ticks_per_line;
    if (beam.line < retrace_end_line) return beam.frame_start + retrace_end_line * ticks_per_line;
    return beam.frame_start + ticks_per_frame + retrace_start_line * ticks_per_line;
  }
  static std::uint8_t status_at(Beam beam) {
    std::uint8_t status = 0;
    if (beam.line >= displayed_lines || beam.in_line >= display_end_in_line) status |= status_display_disabled;
    if (beam.line >= retrace_start_line && beam.line < retrace_end_line) status |= status_vertical_retrace;
    return status;
  }
  // Input status 1 changes at the start and the display end of each displayed line
  // and where the retrace begins and ends: its edges.
  static Ticks next_edge(Beam beam) {  // the first after the beam's instant
    Ticks edge = 0;                    // in ticks from the frame's start
    if (beam.line < displayed_lines && beam.in_line < display_end_in_line)
      edge = beam.line * ticks_per_line + display_end_in_line;
    else if (beam.line < displayed_lines - 1)
      edge = (beam.line + 1) * ticks_per_line;
    else if (beam.line < retrace_start_line)
      edge = retrace_start_line * ticks_per_line;
    else if (beam.line < retrace_end_line)
      edge = retrace_end_line * ticks_per_line;
    else
      edge = ticks_per_frame;
    return beam.frame_start + edge;
  }

  void write_crtc(std::uint8_t value);
  void write_dac(std::uint8_t value);
  void reset_dac();
  void compose(Frame& frame) const;

  std::uint8_t mode_ = 0x03;
  std::array<std::uint8_t, 4 * plane_size> memory_{};
  std::array<std::uint8_t, 5> sequencer_{};
  std::uint64_t unchained_lanes_ = 0;  // kept from the mode and the map mask
  std::array<std::uint8_t, 0x19> crtc_{};
  std::uint8_t sequencer_selected_ = 0;
  std::uint8_t crtc_selected_ = 0;
  std::array<DacEntry, 256> dac_{};
  std::array<DacEntry, 256> dac_at_retrace_{}, dac_at_previous_retrace_{};
  std::uint8_t dac_write_index_ = 0;
  std::uint8_t dac_component_ = 0;  // 0 red, 1 green, 2 blue: the next byte's place
  DacEntry dac_pending_{};
  std::uint16_t latched_start_ = 0;
  mutable Ticks beam_frame_start_ = 0;  // the frame the beam was last found in
};

}  // namespace dravel
