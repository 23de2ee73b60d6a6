#pragma once

#include <cstdint>

namespace dravel {

// The 8259 interrupt controller's two ports, and the command that ends an
// interrupt: until it comes, no further request of that line or a lower one is
// delivered.
inline constexpr std::uint16_t pic_command_port = 0x20;
inline constexpr std::uint16_t pic_mask_port = 0x21;    // bit n set blocks IRQ n
inline constexpr std::uint8_t end_of_interrupt = 0x20;  // non-specific, to the command port

}  // namespace dravel
