#pragma once

#include <cstdint>

namespace dravel {

// A key as the keyboard controller and the BIOS see it: the set-1 make code that
// appears at port 0x60 and the character code int 16h returns (0 for keys that
// have none, such as arrows and function keys).
struct KeyStroke {
  std::uint8_t scan_code = 0;
  std::uint8_t char_code = 0;
};

}  // namespace dravel
