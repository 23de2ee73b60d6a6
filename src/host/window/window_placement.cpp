#include "host/window/window_placement.hpp"

#include <algorithm>

namespace dravel {
namespace {

// The start of a span of `size` inside [low, high), as near `at` as it goes.
int clamp_into(int at, int size, int low, int high) { return std::max(low, std::min(at, high - size)); }

}  // namespace

WindowRect place_with_column(const WindowRect& window, int column, int column_height, const WindowRect& usable,
                             const WindowFrame& frame) {
  const int left = usable.x + frame.left, right = usable.x + usable.width - frame.right;
  const int top = usable.y + frame.top, bottom = usable.y + usable.height - frame.bottom;
  WindowRect placed;
  placed.width = std::min(window.width + column, right - left);
  placed.height = std::min(std::max(window.height, column_height), bottom - top);
  placed.x = clamp_into(window.x, placed.width, left, right);
  // Taller by half above and half below, so that the picture, centred, stays put.
  placed.y = clamp_into(window.y - (placed.height - window.height) / 2, placed.height, top, bottom);
  return placed;
}

bool column_fits(int column, const WindowRect& usable, const WindowFrame& frame) {
  constexpr int smallest_picture_width = 320;
  return column + smallest_picture_width <= usable.width - frame.left - frame.right;
}

}  // namespace dravel
