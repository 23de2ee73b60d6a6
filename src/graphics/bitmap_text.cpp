#include "graphics/bitmap_text.hpp"

#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"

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

std::uint8_t glyph_row(Bus& pc, FarPointer font, std::uint8_t code, unsigned row) {
  return pc.read8(font.segment, std::uint16_t(font.offset + code * glyph_bytes + row));
}

// One byte per set glyph bit, `stride` bytes per glyph row; clear bits are left alone.
void draw_glyph_bytes(Bus& pc, FarPointer font, std::uint8_t code, std::uint8_t colour, std::uint16_t position,
                      std::uint16_t stride) {
  for (unsigned r = 0; r < glyph_rows_drawn; ++r) {
    const std::uint8_t bits = glyph_row(pc, font, code, r);
    for (unsigned k = 0; k < 8; ++k) {
      if (bits & (0x80u >> k)) pc.write8(vga::display_segment, std::uint16_t(position + r * stride + k), colour);
    }
  }
}

void select_plane(Bus& pc, unsigned plane) {
  pc.out16(vga::sequencer_index, std::uint16_t((1u << plane) << 8 | vga::map_mask));
}

// Eight glyph bits of one row as single pixels from plane `first_plane` of byte
// `at` on: each place gets its plane selected, and a byte only where the bit is set.
void draw_pixel_row(Bus& pc, std::uint8_t bits, std::uint16_t at, unsigned first_plane, std::uint8_t colour) {
  for (unsigned k = 0; k < 8; ++k) {
    const unsigned pixel = first_plane + k;
    select_plane(pc, pixel & 3);
    if (bits & (0x80u >> k)) pc.write8(vga::display_segment, std::uint16_t(at + pixel / 4), colour);
  }
}

template <class DrawCharacter>
FarPointer draw_text(Bus& pc, FarPointer text, DrawCharacter draw) {
  for (;;) {
    const std::uint8_t code = pc.read8(text.segment, text.offset++);
    if (code == 0) return text;
    draw(code);
  }
}

}  // namespace

void draw_glyph(Bus& pc, FarPointer font, std::uint8_t code, std::uint8_t colour, std::uint16_t position) {
  draw_glyph_bytes(pc, font, code, colour, position, line_bytes_13);
}

void draw_glyph_wide(Bus& pc, FarPointer font, std::uint8_t code, std::uint8_t colour, std::uint16_t position) {
  draw_glyph_bytes(pc, font, code, colour, position, line_bytes_planar);
}

// The glyph in colour 101 one pixel left and one line up, then its colour-0 shadow
// at the position itself, row by row: row r + 1's colour-101 pixels land on the
// same line after row r's shadow, so the colour-101 copy stays on top.
void draw_glyph_planar_shadowed(Bus& pc, FarPointer font, std::uint8_t code, std::uint16_t position) {
  for (unsigned r = 0; r < glyph_rows_drawn; ++r) {
    const std::uint8_t bits = glyph_row(pc, font, code, r);
    const auto above = std::uint16_t(position + (r - 1) * line_bytes_planar);
    draw_pixel_row(pc, bits, std::uint16_t(above - 1), 3, credit_colour);  // starts at plane 3 of the byte before
    draw_pixel_row(pc, bits, std::uint16_t(position + r * line_bytes_planar), 0, credit_shadow_colour);
  }
  pc.out16(vga::sequencer_index, std::uint16_t(0x0F << 8 | vga::map_mask));
}

FarPointer draw_text_shadowed(Bus& pc, FarPointer font, FarPointer text, std::uint16_t position) {
  return draw_text(pc, text, [&](std::uint8_t code) {
    draw_glyph(pc, font, code, title_shadow_colour, std::uint16_t(position - 321));  // one row up, one pixel left
    draw_glyph(pc, font, code, title_colour, position);
    position = std::uint16_t(position + 8);
  });
}

FarPointer draw_text_wide(Bus& pc, FarPointer font, FarPointer text, std::uint16_t position) {
  return draw_text(pc, text, [&](std::uint8_t code) {
    draw_glyph_wide(pc, font, code, credit_colour, position);
    position = std::uint16_t(position + 8);
  });
}

FarPointer draw_text_planar_shadowed(Bus& pc, FarPointer font, FarPointer text, std::uint16_t position) {
  return draw_text(pc, text, [&](std::uint8_t code) {
    draw_glyph_planar_shadowed(pc, font, code, position);
    position = std::uint16_t(position + 2);
  });
}

}  // namespace dravel
