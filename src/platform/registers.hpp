#pragma once

#include <cstdint>

namespace dravel {

// The CPU registers a software interrupt passes and returns, with the carry flag
// that DOS uses to report failure.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;

  constexpr std::uint8_t ah() const { return ax >> 8; }
  constexpr std::uint8_t al() const { return ax & 0xFF; }
  constexpr std::uint8_t bh() const { return bx >> 8; }
  constexpr std::uint8_t bl() const { return bx & 0xFF; }
  constexpr std::uint8_t dh() const { return dx >> 8; }
  constexpr std::uint8_t dl() const { return dx & 0xFF; }
  constexpr void set_ah(std::uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  constexpr void set_al(std::uint8_t v) { ax = (ax & 0xFF00) | v; }
  constexpr void set_dh(std::uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }
  constexpr void set_dl(std::uint8_t v) { dx = (dx & 0xFF00) | v; }
};

}  // namespace dravel
