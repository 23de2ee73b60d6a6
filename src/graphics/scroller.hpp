#pragma once

#include <cstdint>
#include <span>

namespace dravel {

class Bus;

// The scroller's four variables; its two pointers are offsets in the data segment
// of its ScrollerData.
struct ScrollerState {
  std::uint16_t text_pointer = 0;
  std::uint8_t column_counter = 0;
  std::uint16_t glyph_column_pointer = 0;
  std::uint16_t write_position = 0;
};

// Where the scroller finds its data: a data segment and, as offsets in it, the
// table of 65 glyphs of 256 bytes (the blank glyph, then the ScrollFont's 64) and
// the 0-terminated text; and the red, green, blue of palette entries 112 to 127.
struct ScrollerData {
  std::uint16_t segment = 0;
  std::uint16_t glyph_table = 0;
  std::uint16_t text = 0;
  std::span<const std::uint8_t, 48> palette;
};

void init_scroller(Bus& pc, const ScrollerData& data, ScrollerState& state);
void scroller_step(Bus& pc, const ScrollerData& data, ScrollerState& state);
void draw_scroller_column(Bus& pc, const ScrollerData& data, ScrollerState& state);

}  // namespace dravel
