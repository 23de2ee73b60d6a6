#pragma once

#include <cstdint>

namespace dravel::vga {

// The VGA ports, registers and display segment the graphics code drives. Each
// indexed register's data port is its index port + 1.
inline constexpr std::uint16_t display_segment = 0xA000;

inline constexpr std::uint16_t sequencer_index = 0x3C4;
inline constexpr std::uint8_t map_mask = 0x02;
inline constexpr std::uint8_t memory_mode = 0x04;

inline constexpr std::uint16_t crtc_index = 0x3D4;
inline constexpr std::uint8_t horizontal_display_end = 0x01;
inline constexpr std::uint8_t overflow = 0x07;
inline constexpr std::uint8_t max_scan_line = 0x09;
inline constexpr std::uint8_t start_address_high = 0x0C;
inline constexpr std::uint8_t start_address_low = 0x0D;
inline constexpr std::uint8_t vertical_retrace_end = 0x11;
inline constexpr std::uint8_t offset = 0x13;
inline constexpr std::uint8_t underline_location = 0x14;
inline constexpr std::uint8_t mode_control = 0x17;
inline constexpr std::uint8_t line_compare = 0x18;

inline constexpr std::uint16_t dac_write_index = 0x3C8;
inline constexpr std::uint16_t dac_data = 0x3C9;

inline constexpr std::uint16_t input_status_1 = 0x3DA;
inline constexpr std::uint8_t vertical_retrace = 0x08;

}  // namespace dravel::vga
