#pragma once

#include <cstdint>

namespace dravel {

// The PC's fixed I/O ports, as the chips answer them and the programs address them.

// 8259 interrupt controller: until the end of interrupt comes, no further request
// of that line or a lower one is delivered.
inline constexpr std::uint16_t pic_command_port = 0x20;
inline constexpr std::uint16_t pic_mask_port = 0x21;    // bit n set blocks IRQ n
inline constexpr std::uint8_t end_of_interrupt = 0x20;  // non-specific, to the command port

// 8253 timer: channels 0 to 2, then the mode control word.
inline constexpr std::uint16_t pit_channel0_port = 0x40;
inline constexpr std::uint16_t pit_channel2_port = 0x42;
inline constexpr std::uint16_t pit_control_port = 0x43;

// The keyboard controller's data port, and port B, whose bits 0 and 1 gate timer
// channel 2 and pass its output to the speaker.
inline constexpr std::uint16_t keyboard_data_port = 0x60;
inline constexpr std::uint16_t speaker_port = 0x61;

}  // namespace dravel
