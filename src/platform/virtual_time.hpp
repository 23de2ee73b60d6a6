#pragma once

#include <cstdint>
#include <limits>

namespace dravel {

// Virtual time of the PC. One tick is 1 / 1,501,915,325,000 s, the least common
// multiple of the PIT input clock (1,193,180 Hz, the figure the divisors assume)
// and the VGA dot clock (25.175 MHz), so both run in whole ticks and nothing drifts.
using Ticks = std::uint64_t;

inline constexpr Ticks ticks_per_second = 1'501'915'325'000;
inline constexpr Ticks ticks_per_pit_clock = 1'258'750;
inline constexpr Ticks ticks_per_dot = 59'659;
inline constexpr Ticks never = std::numeric_limits<Ticks>::max();

// The 320 x 200 modes: 800 dots x 449 lines per frame, 70.086 frames a second.
inline constexpr Ticks dots_per_line = 800;
inline constexpr Ticks lines_per_frame = 449;
inline constexpr Ticks ticks_per_line = ticks_per_dot * dots_per_line;
inline constexpr Ticks ticks_per_frame = ticks_per_line * lines_per_frame;

inline constexpr Ticks ticks_per_microsecond = ticks_per_second / 1'000'000;

// How many whole `unit`s (of 32 bits) fit in `span`: a 32-bit division where the
// span fits 32 bits too, as the time to the machine's next event mostly does. A
// 64-bit division by a constant is a multiply natively, but WebAssembly, having
// no multiply-high, makes it in full.
constexpr Ticks whole_units(Ticks span, std::uint32_t unit) {
  return span <= 0xFFFF'FFFF ? std::uint32_t(span) / unit : span / unit;
}

// What one access costs the CPU. Work on the program's own data costs nothing.
inline constexpr Ticks port_access_ticks = ticks_per_microsecond;         // an ISA I/O cycle
inline constexpr Ticks display_access_ticks = ticks_per_microsecond / 2;  // VGA memory on the ISA bus
inline constexpr Ticks service_call_ticks = ticks_per_microsecond * 5;    // int 10h / 16h / 21h entry

}  // namespace dravel
