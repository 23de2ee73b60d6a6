#include "host/window/text_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace dravel {
namespace {

constexpr std::array<float, 10> sizes = {0.75f, 0.875f, 1, 1.125f, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3};
constexpr float plain_dots_per_inch = 96;

}  // namespace

float scale_for_density(float dots_per_inch) {
  return std::max(1.f, std::round(dots_per_inch / plain_dots_per_inch * 4) / 4);
}

float zoomed_scale(float scale, int steps) {
  constexpr float near = 1.f / 64;
  if (steps > 0) {
    const auto larger = std::find_if(sizes.begin(), sizes.end(), [&](float size) { return size > scale + near; });
    return larger != sizes.end() ? *larger : std::max(scale, sizes.back());
  }
  const auto smaller = std::find_if(sizes.rbegin(), sizes.rend(), [&](float size) { return size < scale - near; });
  return smaller != sizes.rend() ? *smaller : std::min(scale, sizes.front());
}

}  // namespace dravel
