#include "host/capture/png_file.hpp"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dravel {

namespace {

// The PNG of an RGB image, into `out`; throws std::runtime_error naming it.
void write_rgb(OutputFile& out, int width, int height, const std::vector<std::uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> png;
  // The first call measures, the second writes.
  bool made = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  if (made) {
    png.resize(size);
    made = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
  }
  if (!made) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot write " + out.name() + ": " + reason);
  }
  out.write({png.data(), std::size_t(size)});
  if (const auto failure = out.close()) throw std::runtime_error(*failure);
}

void write_rgb(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  OutputFile out(path);
  write_rgb(out, width, height, rgb);
  if (const auto failure = out.put_in_place()) throw std::runtime_error(*failure);
}

std::vector<std::uint8_t> rgb_of(std::span<const std::uint32_t> pixels) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (std::uint32_t p : pixels) {
    rgb.push_back(std::uint8_t(p >> 16));
    rgb.push_back(std::uint8_t(p >> 8));
    rgb.push_back(std::uint8_t(p));
  }
  return rgb;
}

// How much of source cell `s` (each source cell spanning `out_count` units) lies in
// destination cell `d` (each spanning `in_count` units): the box filter's weight.
int overlap(int d, int s, int in_count, int out_count) {
  const int lo = std::max(d * in_count, s * out_count);
  const int hi = std::min((d + 1) * in_count, (s + 1) * out_count);
  return hi > lo ? hi - lo : 0;
}

}  // namespace

void write_png(const std::filesystem::path& path, const Frame& frame) {
  write_rgb(path, Frame::width, Frame::height, rgb_of(frame.pixels));
}

void write_png(OutputFile& out, const Frame& frame) {
  write_rgb(out, Frame::width, Frame::height, rgb_of(frame.pixels));
}

void write_png(OutputFile& out, int width, int height, std::span<const std::uint32_t> pixels) {
  write_rgb(out, width, height, rgb_of(pixels));
}

void write_png_4_3(const std::filesystem::path& path, const Frame& frame, int width) {
  if (width < 4 || width > 8192) throw std::runtime_error("cannot write " + path.string() + ": width out of range");
  const int height = width * 3 / 4;
  // Separable box filter in integer weights: each row resampled across, then rows down.
  std::vector<std::uint64_t> columns(std::size_t(width) * Frame::height * 3);
  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int first = x * Frame::width / width;
      const int last = std::min(Frame::width - 1, ((x + 1) * Frame::width - 1) / width);
      std::uint64_t* sum = &columns[(std::size_t(y) * width + x) * 3];
      for (int s = first; s <= last; ++s) {
        const std::uint64_t w = overlap(x, s, Frame::width, width);
        const std::uint32_t p = frame.pixels[std::size_t(y) * Frame::width + s];
        sum[0] += w * (p >> 16 & 0xFF);
        sum[1] += w * (p >> 8 & 0xFF);
        sum[2] += w * (p & 0xFF);
      }
    }
  }
  // Every destination cell collects Frame::width x Frame::height units of weight.
  const std::uint64_t total = std::uint64_t(Frame::width) * Frame::height;
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const int first = y * Frame::height / height;
    const int last = std::min(Frame::height - 1, ((y + 1) * Frame::height - 1) / height);
    for (int x = 0; x < width; ++x) {
      std::uint64_t sum[3] = {0, 0, 0};
      for (int s = first; s <= last; ++s) {
        const std::uint64_t w = overlap(y, s, Frame::height, height);
        const std::uint64_t* c = &columns[(std::size_t(s) * width + x) * 3];
        for (int k = 0; k < 3; ++k) sum[k] += w * c[k];
      }
      for (int k = 0; k < 3; ++k)
        rgb[(std::size_t(y) * width + x) * 3 + k] = std::uint8_t((sum[k] + total / 2) / total);
    }
  }
  write_rgb(path, width, height, rgb);
}

}  // namespace dravel
