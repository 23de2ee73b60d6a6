#pragma once

#include <cstdint>

namespace dravel {

class Machine;
struct ShowData;

void draw_glyph(Machine& pc, const ShowData& show, std::uint8_t code, std::uint8_t colour, std::uint16_t position);
void draw_glyph_wide(Machine& pc, const ShowData& show, std::uint8_t code, std::uint8_t colour,
                     std::uint16_t position);
void draw_glyph_planar_shadowed(Machine& pc, const ShowData& show, std::uint8_t code, std::uint16_t position);

// `text` is the offset of a 0-terminated string in the show data; each returns
// the offset after its 0.
std::uint16_t draw_text_shadowed(Machine& pc, const ShowData& show, std::uint16_t text, std::uint16_t position);
std::uint16_t draw_text_wide(Machine& pc, const ShowData& show, std::uint16_t text, std::uint16_t position);
std::uint16_t draw_text_planar_shadowed(Machine& pc, const ShowData& show, std::uint16_t text,
                                        std::uint16_t position);

}  // namespace dravel
