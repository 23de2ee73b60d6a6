#pragma once

#include <cstdint>

namespace dravel {

class Machine;

void set_bar_palette(Machine& pc);
void draw_vertical_bar(Machine& pc, std::uint16_t level, std::uint16_t position);
void draw_slanted_bar(Machine& pc, std::uint16_t level, std::uint16_t origin);

}  // namespace dravel
