#pragma once

#include <cstdint>

namespace dravel {

// A real-mode address: linear = segment * 16 + offset, within the first MiB.
struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  constexpr std::uint32_t linear() const { return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF; }
  friend constexpr bool operator==(FarPointer, FarPointer) = default;
};

}  // namespace dravel
