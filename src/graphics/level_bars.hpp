#pragma once

#include <cstdint>

namespace dravel {

class Bus;

void set_bar_palette(Bus& pc);
void draw_vertical_bar(Bus& pc, std::uint16_t level, std::uint16_t position);
void draw_slanted_bar(Bus& pc, std::uint16_t level, std::uint16_t origin);

}  // namespace dravel
