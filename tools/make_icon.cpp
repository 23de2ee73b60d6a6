// Makes the desktop icon from a snapshot of the show: the square in the middle of
// the picture as the monitor shows it (4:3), scaled to SIZE x SIZE with a box filter.
//   dravel_make_icon SNAPSHOT.png ICON.png SIZE

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rgb;

  std::size_t at(std::size_t x, std::size_t y) const { return (y * width + x) * 3; }
};

Image read_png(const char* path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) throw std::string(png.message);
  png.format = PNG_FORMAT_RGB;
  Image image{png.width, png.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) throw std::string(png.message);
  return image;
}

void write_png(const char* path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path, 0, image.rgb.data(), 0, nullptr)) throw std::string(png.message);
}

// A box filter from `count` cells to `size` cells: for each destination cell, the
// source cells it covers and how much of each (the weights add up to `count`).
struct Tap {
  std::size_t source;
  std::uint64_t weight;
};
std::vector<std::vector<Tap>> box_taps(std::size_t count, std::size_t size) {
  std::vector<std::vector<Tap>> taps(size);
  for (std::size_t d = 0; d < size; ++d)
    for (std::size_t s = d * count / size; s < count && s * size < (d + 1) * count; ++s) {
      const std::size_t lo = std::max(d * count, s * size);
      const std::size_t hi = std::min((d + 1) * count, (s + 1) * size);
      taps[d].push_back({s, hi - lo});
    }
  return taps;
}

// The square that the monitor shows in the middle of a 4:3 picture spans three
// quarters of its width and all of its height. Each row is filtered across, then
// the filtered rows down.
Image square_icon(const Image& picture, std::size_t size) {
  const std::size_t width = picture.width * 3 / 4;
  const std::size_t left = (picture.width - width) / 2;
  const auto across = box_taps(width, size);
  const auto down = box_taps(picture.height, size);

  std::vector<std::uint64_t> rows(picture.height * size * 3);
  for (std::size_t y = 0; y < picture.height; ++y)
    for (std::size_t x = 0; x < size; ++x)
      for (const Tap& tap : across[x])
        for (std::size_t k = 0; k < 3; ++k)
          rows[(y * size + x) * 3 + k] += tap.weight * picture.rgb[picture.at(left + tap.source, y) + k];

  const std::uint64_t total = width * picture.height;
  Image icon{size, size, std::vector<std::uint8_t>(size * size * 3)};
  for (std::size_t y = 0; y < size; ++y)
    for (std::size_t x = 0; x < size; ++x)
      for (std::size_t k = 0; k < 3; ++k) {
        std::uint64_t sum = 0;
        for (const Tap& tap : down[y]) sum += tap.weight * rows[(tap.source * size + x) * 3 + k];
        icon.rgb[icon.at(x, y) + k] = std::uint8_t((sum + total / 2) / total);
      }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 4 ? std::atoi(argv[3]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: dravel_make_icon SNAPSHOT.png ICON.png SIZE (16 to 1024)\n");
    return 2;
  }
  try {
    write_png(argv[2], square_icon(read_png(argv[1]), std::size_t(size)));
  } catch (const std::string& reason) {
    std::fprintf(stderr, "dravel_make_icon: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}
