#include "graphics/scroller.hpp"

#include "graphics/display_control.hpp"
#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t glyph_size = 256;
constexpr std::uint16_t column_size = 32;
constexpr std::uint8_t columns_per_glyph = 8;
constexpr std::uint16_t band_start = 200 * 80 + 79;  // line 200, byte column 79
constexpr std::uint16_t band_width = 79;             // the start address trails the column by this
constexpr std::uint8_t first_palette_entry = 112;

constexpr std::uint8_t code_space = 0x20;
constexpr std::uint8_t code_blank = 0x40;
constexpr std::uint8_t code_last = 0x80;

void set_map_mask(Bus& pc, std::uint8_t planes) {
  pc.out16(vga::sequencer_index, std::uint16_t(planes << 8 | vga::map_mask));
}

// Table entry code - 0x40 holds the glyph of `code`.
void fetch_character(Bus& pc, const ScrollerData& data, ScrollerState& state) {
  std::uint8_t code = pc.read8(data.segment, state.text_pointer);
  if (code == code_space) code = code_blank;
  if (code == 0) {
    state.text_pointer = data.text;
    code = code_blank;
  }
  // Codes below the blank or past the font would index memory that holds no glyph.
  if (code < code_blank || code > code_last) code = code_blank;
  state.glyph_column_pointer = std::uint16_t(data.glyph_table + (code - code_blank) * glyph_size);
  state.column_counter = 0;
  ++state.text_pointer;
}

// Sixteen dots in one plane, on every other line from W; the lines between get 0.
void draw_dot_column(Bus& pc, const ScrollerData& data, std::uint16_t write_position, std::uint16_t dots) {
  for (unsigned d = 0; d < 16; ++d) {
    const auto line = std::uint16_t(write_position + 160 * d);
    pc.write8(vga::display_segment, line, pc.read8(data.segment, std::uint16_t(dots + d)));
    pc.write8(vga::display_segment, std::uint16_t(line + 80), 0);
  }
}

}  // namespace

void init_scroller(Bus& pc, const ScrollerData& data, ScrollerState& state) {
  state.glyph_column_pointer = std::uint16_t(data.glyph_table + glyph_size);  // the font's first glyph
  state.write_position = band_start;
  state.text_pointer = data.text;
  state.column_counter = columns_per_glyph - 1;  // the first step fetches a character
  write_palette(pc, first_palette_entry, 16, data.palette.data());
}

void scroller_step(Bus& pc, const ScrollerData& data, ScrollerState& state) {
  if (++state.column_counter == columns_per_glyph) fetch_character(pc, data, state);
  draw_scroller_column(pc, data, state);
  set_start_address(pc, std::uint16_t(state.write_position - band_width));
  set_map_mask(pc, 0x0F);
}

// Left dots into plane 0, right dots into plane 2: pixels 0 and 2 of the byte.
void draw_scroller_column(Bus& pc, const ScrollerData& data, ScrollerState& state) {
  set_map_mask(pc, 0x01);
  draw_dot_column(pc, data, state.write_position, state.glyph_column_pointer);
  set_map_mask(pc, 0x04);
  draw_dot_column(pc, data, state.write_position, std::uint16_t(state.glyph_column_pointer + 16));
  state.glyph_column_pointer = std::uint16_t(state.glyph_column_pointer + column_size);
  ++state.write_position;
}

}  // namespace dravel
