#include "graphics/scroller.hpp"

#include <cstddef>

#include "graphics/display_control.hpp"
#include "graphics/vga_registers.hpp"
#include "platform/machine.hpp"
#include "show/show_data.hpp"

namespace dravel {

namespace {

// The blank glyph and the font form one table of 65 glyphs: entry code - 0x40.
static_assert(offsetof(ShowData, ScrollFont) == offsetof(ShowData, blank_glyph) + 256,
              "the blank glyph lies just before the scroller font");

constexpr std::uint16_t glyph_size = 256;
constexpr std::uint16_t column_size = 32;
constexpr std::uint8_t columns_per_glyph = 8;
constexpr std::uint16_t band_start = 200 * 80 + 79;  // line 200, byte column 79
constexpr std::uint16_t band_width = 79;             // the start address trails the column by this
constexpr std::uint8_t first_palette_entry = 112;

constexpr std::uint8_t code_space = 0x20;
constexpr std::uint8_t code_blank = 0x40;
constexpr std::uint8_t code_last = 0x80;

void set_map_mask(Machine& pc, std::uint8_t planes) {
  pc.out16(vga::sequencer_index, std::uint16_t(planes << 8 | vga::map_mask));
}

void fetch_character(ShowData& show) {
  ScrollerState& s = show.scroller;
  std::uint8_t code = show_byte(show, s.text_pointer);
  if (code == code_space) code = code_blank;
  if (code == 0) {
    s.text_pointer = show_offset(show, show.scroll_text);
    code = code_blank;
  }
  // Codes below the blank or past the font would index memory that holds no glyph.
  if (code < code_blank || code > code_last) code = code_blank;
  s.glyph_column_pointer = std::uint16_t(show_offset(show, show.blank_glyph) + (code - code_blank) * glyph_size);
  s.column_counter = 0;
  ++s.text_pointer;
}

// Sixteen dots in one plane, on every other line from W; the lines between get 0.
void draw_dot_column(Machine& pc, const ShowData& show, std::uint16_t write_position, std::uint16_t dots) {
  for (unsigned d = 0; d < 16; ++d) {
    const auto line = std::uint16_t(write_position + 160 * d);
    pc.write8(vga::display_segment, line, show_byte(show, std::uint16_t(dots + d)));
    pc.write8(vga::display_segment, std::uint16_t(line + 80), 0);
  }
}

}  // namespace

void init_scroller(Machine& pc, ShowData& show) {
  ScrollerState& s = show.scroller;
  s.glyph_column_pointer = show_offset(show, show.ScrollFont);
  s.write_position = band_start;
  s.text_pointer = show_offset(show, show.scroll_text);
  s.column_counter = columns_per_glyph - 1;  // the first step fetches a character
  write_palette(pc, first_palette_entry, 16, show.scroller_palette.data());
}

void scroller_step(Machine& pc, ShowData& show) {
  if (++show.scroller.column_counter == columns_per_glyph) fetch_character(show);
  draw_scroller_column(pc, show);
  set_start_address(pc, std::uint16_t(show.scroller.write_position - band_width));
  set_map_mask(pc, 0x0F);
}

// Left dots into plane 0, right dots into plane 2: pixels 0 and 2 of the byte.
void draw_scroller_column(Machine& pc, ShowData& show) {
  ScrollerState& s = show.scroller;
  set_map_mask(pc, 0x01);
  draw_dot_column(pc, show, s.write_position, s.glyph_column_pointer);
  set_map_mask(pc, 0x04);
  draw_dot_column(pc, show, s.write_position, std::uint16_t(s.glyph_column_pointer + 16));
  s.glyph_column_pointer = std::uint16_t(s.glyph_column_pointer + column_size);
  ++s.write_position;
}

}  // namespace dravel
