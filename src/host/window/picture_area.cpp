#include "host/window/picture_area.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/frame.hpp"

namespace dravel {

PictureArea picture_area(int width, int height, bool integer_scale) {
  constexpr int aspect_width = 4, aspect_height = 3;
  int w = 0, h = 0;
  if (integer_scale && width >= 2 * Frame::width && height >= Frame::height) {
    int rows = height / Frame::height;
    int columns = std::min((rows * 5 + 1) / 3, width / Frame::width);
    w = columns * Frame::width;
    h = rows * Frame::height;
  } else if (width * aspect_height > height * aspect_width) {
    h = height;
    w = height * aspect_width / aspect_height;
  } else {
    w = width;
    h = width * aspect_height / aspect_width;
  }
  return PictureArea{(width - w) / 2, (height - h) / 2, w, h};
}

std::vector<int> nearest_dots(int dots, int pixels) {
  std::vector<int> shown(std::size_t(std::max(pixels, 0)));
  const std::uint32_t step = (std::uint32_t(dots) << 16) / std::uint32_t(std::max(pixels, 1));
  std::uint32_t position = step / 2;
  for (int& dot : shown) {
    dot = int(position >> 16);
    position += step;
  }
  return shown;
}

}  // namespace dravel
