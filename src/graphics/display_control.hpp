#pragma once

#include <cstdint>

namespace dravel {

class Bus;

void enter_planar_mode(Bus& pc);
void set_line_compare(Bus& pc, std::uint16_t value);
void set_start_address(Bus& pc, std::uint16_t address);
void write_palette(Bus& pc, std::uint8_t first, std::uint16_t count, const std::uint8_t* components);
void wait_retrace(Bus& pc);
void fade_title_scene(Bus& pc);

}  // namespace dravel
