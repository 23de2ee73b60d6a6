#pragma once

#include <cstdint>

#include "platform/far_pointer.hpp"

namespace dravel {

class Bus;

// Glyphs of the TextFont at `font`: 256 of 16 bytes, the glyph of code n at 16n,
// a byte a pixel row with bit 7 the leftmost pixel.
void draw_glyph(Bus& pc, FarPointer font, std::uint8_t code, std::uint8_t colour, std::uint16_t position);
void draw_glyph_wide(Bus& pc, FarPointer font, std::uint8_t code, std::uint8_t colour, std::uint16_t position);
void draw_glyph_planar_shadowed(Bus& pc, FarPointer font, std::uint8_t code, std::uint16_t position);

// `text` is a 0-terminated string; each returns the address after its 0, where
// a string stored after it begins.
FarPointer draw_text_shadowed(Bus& pc, FarPointer font, FarPointer text, std::uint16_t position);
FarPointer draw_text_wide(Bus& pc, FarPointer font, FarPointer text, std::uint16_t position);
FarPointer draw_text_planar_shadowed(Bus& pc, FarPointer font, FarPointer text, std::uint16_t position);

}  // namespace dravel
