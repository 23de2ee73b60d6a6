#pragma once

// The scan lines of a frame that changed, and their copy: what the window's two
// threads hand each other of a frame.

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/frame.hpp"

namespace dravel {

using ScanLines = std::bitset<Frame::height>;

inline std::span<const std::uint32_t> scan_line(const Frame& frame, int line) {
  return std::span(frame.pixels).subspan(std::size_t(line) * Frame::width, Frame::width);
}

inline ScanLines changed_lines(const Frame& from, const Frame& to) {
  ScanLines changed;
  for (int line = 0; line < Frame::height; ++line) {
    changed[std::size_t(line)] = !std::ranges::equal(scan_line(from, line), scan_line(to, line));
  }
  return changed;
}

inline void copy_lines(const Frame& from, Frame& to, const ScanLines& lines) {
  for (int line = 0; line < Frame::height; ++line) {
    if (lines[std::size_t(line)]) {
      std::memcpy(&to.pixels[std::size_t(line) * Frame::width], scan_line(from, line).data(),
                  Frame::width * sizeof(std::uint32_t));
    }
  }
}

}  // namespace dravel
