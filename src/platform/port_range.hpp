#pragma once

#include <cstdint>

namespace dravel {

// The I/O ports a chip answers: `count` of them from `first`; none when `count` is 0.
struct PortRange {
  std::uint16_t first = 0;
  std::uint16_t count = 0;
};

}  // namespace dravel
