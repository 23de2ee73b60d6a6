// Placeholder until the adapter lands: lets the machine link. Delete it when vga.cpp
// arrives.
#include "platform/vga.hpp"

namespace dravel {
void Vga::reset() {}
void Vga::set_mode(std::uint8_t) {}
std::uint8_t Vga::read_port(std::uint16_t, Ticks) { return 0xFF; }
void Vga::write_port(std::uint16_t, std::uint8_t, Ticks) {}
Ticks Vga::stable_until(std::uint16_t, Ticks now) const { return now; }
std::uint8_t Vga::read_window(std::uint16_t) { return 0; }
void Vga::write_window(std::uint16_t, std::uint8_t) {}
void Vga::start_retrace(Frame*) {}
}  // namespace dravel
