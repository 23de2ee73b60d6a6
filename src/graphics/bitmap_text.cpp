#include "graphics/bitmap_text.hpp"

#include "graphics/vga_registers.hpp"
#include "platform/machine.hpp"
#include "show/show_data.hpp"

namespace dravel {

namespace {

constexpr unsigned glyph_bytes = 16;
constexpr unsigned glyph_rows_drawn = 14;  // rows 14 and 15 of a glyph are never shown
constexpr std::uint16_t line_bytes_13 = 320;
constexpr std::uint16_t line_bytes_planar = 80;

constexpr std::uint8_t title_shadow_colour = 8;
constexpr std::uint8_t title_colour = 15;
constexpr std::uint8_t credit_colour = 101;
constexpr std::uint8_t credit_shadow_colour = 0;

std::uint8_t glyph_row(const ShowData& show, std::uint8_t code, unsigned row) {
  return show.TextFont[code * glyph_bytes + row];
}

// One byte per set glyph bit, `stride` bytes per glyph row; clear bits are left alone.
void draw_glyph_bytes(Machine& pc, const ShowData& show, std::uint8_t code, std::uint8_t colour,
                      std::uint16_t position, std::uint16_t stride) {
  for (unsigned r = 0; r < glyph_rows_drawn; ++r) {
    const std::uint8_t bits = glyph_row(show, code, r);
    for (unsigned k = 0; k < 8; ++k) {
      if (bits & (0x80u >> k)) pc.write8(vga::display_segment, std::uint16_t(position + r * stride + k), colour);
    }
  }
}

void select_plane(Machine& pc, unsigned plane) {
  pc.out16(vga::sequencer_index, std::uint16_t((1u << plane) << 8 | vga::map_mask));
}

// Eight glyph bits of one row as single pixels from plane `first_plane` of byte
// `at` on: each place gets its plane selected, and a byte only where the bit is set.
void draw_pixel_row(Machine& pc, std::uint8_t bits, std::uint16_t at, unsigned first_plane, std::uint8_t colour) {
  for (unsigned k = 0; k < 8; ++k) {
    const unsigned pixel = first_plane + k;
    select_plane(pc, pixel & 3);
    if (bits & (0x80u >> k)) pc.write8(vga::display_segment, std::uint16_t(at + pixel / 4), colour);
  }
}

template <class DrawCharacter>
std::uint16_t draw_text(const ShowData& show, std::uint16_t text, DrawCharacter draw) {
  for (;;) {
    const std::uint8_t code = show_byte(show, text++);
    if (code == 0) return text;
    draw(code);
  }
}

}  // namespace

void draw_glyph(Machine& pc, const ShowData& show, std::uint8_t code, std::uint8_t colour, std::uint16_t position) {
  draw_glyph_bytes(pc, show, code, colour, position, line_bytes_13);
}

void draw_glyph_wide(Machine& pc, const ShowData& show, std::uint8_t code, std::uint8_t colour,
                     std::uint16_t position) {
  draw_glyph_bytes(pc, show, code, colour, position, line_bytes_planar);
}

// The glyph in colour 101 one pixel left and one line up, then its colour-0 shadow
// at the position itself, row by row: row r + 1's colour-101 pixels land on the
// same line after row r's shadow, so the colour-101 copy stays on top.
void draw_glyph_planar_shadowed(Machine& pc, const ShowData& show, std::uint8_t code, std::uint16_t position) {
  for (unsigned r = 0; r < glyph_rows_drawn; ++r) {
    const std::uint8_t bits = glyph_row(show, code, r);
    const auto above = std::uint16_t(position + (r - 1) * line_bytes_planar);
    draw_pixel_row(pc, bits, std::uint16_t(above - 1), 3, credit_colour);  // starts at plane 3 of the byte before
    draw_pixel_row(pc, bits, std::uint16_t(position + r * line_bytes_planar), 0, credit_shadow_colour);
  }
  pc.out16(vga::sequencer_index, std::uint16_t(0x0F << 8 | vga::map_mask));
}

std::uint16_t draw_text_shadowed(Machine& pc, const ShowData& show, std::uint16_t text, std::uint16_t position) {
  return draw_text(show, text, [&](std::uint8_t code) {
    draw_glyph(pc, show, code, title_shadow_colour, std::uint16_t(position - 321));  // one row up, one pixel left
    draw_glyph(pc, show, code, title_colour, position);
    position = std::uint16_t(position + 8);
  });
}

std::uint16_t draw_text_wide(Machine& pc, const ShowData& show, std::uint16_t text, std::uint16_t position) {
  return draw_text(show, text, [&](std::uint8_t code) {
    draw_glyph_wide(pc, show, code, credit_colour, position);
    position = std::uint16_t(position + 8);
  });
}

std::uint16_t draw_text_planar_shadowed(Machine& pc, const ShowData& show, std::uint16_t text,
                                        std::uint16_t position) {
  return draw_text(show, text, [&](std::uint8_t code) {
    draw_glyph_planar_shadowed(pc, show, code, position);
    position = std::uint16_t(position + 2);
  });
}

}  // namespace dravel
