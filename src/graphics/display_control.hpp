#pragma once

#include <cstdint>

namespace dravel {

class Machine;

void enter_planar_mode(Machine& pc);
void set_line_compare(Machine& pc, std::uint16_t value);
void set_start_address(Machine& pc, std::uint16_t address);
void write_palette(Machine& pc, std::uint8_t first, std::uint16_t count, const std::uint8_t* components);
void wait_retrace(Machine& pc);
void fade_title_scene(Machine& pc);

}  // namespace dravel
