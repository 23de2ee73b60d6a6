#pragma once

#include <cstdint>

#include "platform/far_pointer.hpp"

namespace dravel {

// Fixed places in the PC's memory that the BIOS and the programs share.

// Interrupt vectors: the handler's offset word, then its segment word.
inline constexpr FarPointer timer_vector{0x0000, 0x0020};     // interrupt 08h, IRQ 0
inline constexpr FarPointer keyboard_vector{0x0000, 0x0024};  // interrupt 09h, IRQ 1

// BIOS data area.
inline constexpr FarPointer bda_lpt1{0x0040, 0x0008};  // I/O base word; 0 = no port
inline constexpr FarPointer bda_lpt2{0x0040, 0x000A};
inline constexpr FarPointer bda_memory_kib{0x0040, 0x0013};  // conventional memory in KiB
inline constexpr FarPointer bda_video_mode{0x0040, 0x0049};
inline constexpr FarPointer bda_cursor_page0{0x0040, 0x0050};  // column, row
inline constexpr FarPointer bda_tick_count{0x0040, 0x006C};    // 32-bit, low word first
inline constexpr FarPointer bda_midnight_flag{0x0040, 0x0070};

// The colour text screen.
inline constexpr std::uint16_t text_screen_segment = 0xB800;

}  // namespace dravel
