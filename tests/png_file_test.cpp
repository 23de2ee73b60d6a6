#include "host/capture/png_file.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dravel {
namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    return std::uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

Image read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  Image result{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) << image.message;
  return result;
}

// Top half red with one white first line, bottom half blue, a green column at x 100.
std::unique_ptr<Frame> test_frame() {
  auto frame = std::make_unique<Frame>();
  frame->graphics = true;
  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < Frame::width; ++x) {
      frame->pixels[y * Frame::width + x] = x == 100 ? 0x00FF00 : y == 0 ? 0xFFFFFF : y < 200 ? 0xFF0000 : 0x0000FF;
    }
  }
  return frame;
}

const std::filesystem::path dir = ::testing::TempDir();

TEST(PngFile, WritesTheFrameAsScanned) {
  const auto frame = test_frame();
  write_png(dir / "scanned.png", *frame);
  const Image image = read_png(dir / "scanned.png");
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 400);
  for (int y = 0; y < 400; y += 7) {
    for (int x = 0; x < 320; x += 3) ASSERT_EQ(image.at(x, y), frame->pixels[y * 320 + x]) << x << "," << y;
  }
}

TEST(PngFile, StretchesToFourByThreeWithBoxFiltering) {
  const auto frame = test_frame();
  write_png_4_3(dir / "stretched.png", *frame, 640);
  const Image image = read_png(dir / "stretched.png");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.at(400, 0), 0xFFFFFFu) << "output line 0 lies inside source line 0";
  EXPECT_EQ(image.at(400, 1), 0xFF3333u) << "output line 1 is one fifth source line 0";
  EXPECT_EQ(image.at(400, 239), 0xFF0000u);
  EXPECT_EQ(image.at(400, 240), 0x0000FFu);
  EXPECT_EQ(image.at(400, 479), 0x0000FFu);
  EXPECT_EQ(image.at(200, 300), 0x00FF00u);
  EXPECT_EQ(image.at(201, 300), 0x00FF00u);
  EXPECT_EQ(image.at(202, 300), 0x0000FFu);

  write_png_4_3(dir / "large.png", *frame, 1280);
  const Image large = read_png(dir / "large.png");
  EXPECT_EQ(large.width, 1280);
  EXPECT_EQ(large.height, 960);
}

TEST(PngFile, NamesTheFileItCannotWrite) {
  const auto frame = test_frame();
  try {
    write_png(dir / "no such directory" / "x.png", *frame);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no such directory"), std::string::npos) << e.what();
  }
  EXPECT_THROW(write_png_4_3(dir / "x.png", *frame, 0), std::runtime_error);
}

}  // namespace
}  // namespace dravel
