#pragma once

#include <cstdint>
#include <optional>

#include "platform/key_stroke.hpp"
#include "platform/scan_codes.hpp"

namespace dravel {

class Machine;

// Set-1 make codes of the keys the front ends name themselves. The break code is
// the make code with bit 7 set.
namespace scan_code {
inline constexpr std::uint8_t esc = scan_esc;
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t enter = 0x1C;
inline constexpr std::uint8_t f1 = 0x3B;  // F1 to F10 are 0x3B to 0x44
inline constexpr std::uint8_t f11 = 0x57;
inline constexpr std::uint8_t f12 = 0x58;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
}  // namespace scan_code

// Esc pressed at the start of `frame` and released one frame later.
void press_esc_at_frame(Machine& pc, std::uint64_t frame);

// The key a US keyboard types `character` with, as the BIOS reports it: printable
// ASCII, CR, LF (Ctrl+Enter), Tab, Backspace (0x08 or 0x7F), Esc and the Ctrl+letter
// codes 0x01 to 0x1A. nullopt for anything else.
std::optional<KeyStroke> key_for_character(unsigned char character);

// The character code the BIOS gives with a make code on a US keyboard (0 for keys
// without one, such as arrows and function keys).
std::uint8_t character_for_scan_code(std::uint8_t make_code, bool shift, bool ctrl);

}  // namespace dravel
