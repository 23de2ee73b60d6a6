#pragma once

#include <array>
#include <cstdint>

namespace dravel {

// One composed VGA frame: 320 dots by the 400 scan lines of the 320 x 200 modes,
// as 0x00RRGGBB (6-bit DAC values widened to 8 bits). In text and 16-colour modes
// the VGA composes nothing: `graphics` is false and the frame is black.
struct Frame {
  static constexpr int width = 320;
  static constexpr int height = 400;
  bool graphics = false;
  std::array<std::uint32_t, width * height> pixels{};
};

}  // namespace dravel
