#pragma once

#include <cstdint>

namespace dravel {

inline constexpr std::uint8_t scan_esc = 0x01;
inline constexpr std::uint8_t scan_break_bit = 0x80;

// The set-1 make code of the key that types `ch` on a US keyboard (0 if none).
constexpr std::uint8_t scan_code_for(char ch) {
  // Esc is \033: an octal escape ends after three digits, where "\x1b1" would not.
  constexpr const char* rows[] = {
      "\0331234567890-=\b\tqwertyuiop[]\r",  // 0x01 to 0x1C
      "asdfghjkl;'`",                        // 0x1E to 0x29
      "\\zxcvbnm,./",                        // 0x2B to 0x35
  };
  constexpr std::uint8_t first[] = {0x01, 0x1E, 0x2B};
  constexpr const char* shifted[] = {"\x1b!@#$%^&*()_+\b\tQWERTYUIOP{}\r", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  if (ch == ' ') return 0x39;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == ch || shifted[r][i] == ch) return std::uint8_t(first[r] + i);
  return 0;
}

}  // namespace dravel
