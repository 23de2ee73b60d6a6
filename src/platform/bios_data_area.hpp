#pragma once

#include "platform/far_pointer.hpp"

namespace dravel {

// The BIOS data area at 0040:0000: the words the BIOS keeps there and the system
// reads.
inline constexpr FarPointer bda_lpt1{0x0040, 0x0008};           // port address; 0: no port
inline constexpr FarPointer bda_lpt2{0x0040, 0x000A};
inline constexpr FarPointer bda_memory_kib{0x0040, 0x0013};     // conventional memory
inline constexpr FarPointer bda_video_mode{0x0040, 0x0049};
inline constexpr FarPointer bda_cursor_page0{0x0040, 0x0050};   // column, row
inline constexpr FarPointer bda_tick_count{0x0040, 0x006C};     // 32-bit: low word, then
inline constexpr FarPointer bda_tick_count_high{0x0040, 0x006E};  // the high word
inline constexpr FarPointer bda_midnight_flag{0x0040, 0x0070};  // the tick count passed midnight

}  // namespace dravel
