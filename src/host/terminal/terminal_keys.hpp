#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/host.hpp"

namespace dravel {

struct DecodedKey {
  std::size_t length = 0;        // bytes taken; 0: wait for more (a sequence has begun)
  std::optional<KeyStroke> key;  // nullopt: a sequence no PC key answers, skipped
};

// The first key in what a terminal sent: a character, or an ESC sequence for an
// arrow, Home/End/Insert/Delete/PgUp/PgDn or F1 to F12 (character code 0, as the
// BIOS gives for them). With `complete` (nothing more arrives soon), an ESC that
// starts no finished sequence is the Esc key itself. `bytes` is not empty.
DecodedKey decode_terminal_key(std::span<const std::uint8_t> bytes, bool complete);

}  // namespace dravel
