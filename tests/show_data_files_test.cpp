// The shipped picture, fonts and texts: the formats the show reads, and the
// properties the scenes rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data_file_reader.hpp"
#include "show/show_data.hpp"

namespace dravel {
namespace {

using test::read_data_file;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t picture_buffer_size = 64778;
constexpr std::size_t palette_offset = 10;
constexpr std::size_t pixels_offset = 778;

// Decodes the run-length stream after the 6-byte header; nothing if the stream
// runs out, overshoots the buffer or has bytes left over.
std::optional<Bytes> decode_strictly(const Bytes& file) {
  Bytes out;
  std::size_t at = 6;
  while (out.size() < picture_buffer_size) {
    if (at >= file.size()) return std::nullopt;
    if (file[at] != 0xFF) {
      out.push_back(file[at++]);
      continue;
    }
    if (at + 2 >= file.size()) return std::nullopt;
    out.insert(out.end(), file[at + 1], file[at + 2]);
    at += 3;
  }
  if (out.size() != picture_buffer_size || at != file.size()) return std::nullopt;
  return out;
}

int luminance(const Bytes& picture, int entry) {
  const std::uint8_t* c = &picture[palette_offset + 3 * entry];
  return 3 * c[0] + 6 * c[1] + c[2];
}

TEST(ShowPictureFile, DecodesExactlyIntoThePictureBuffer) {
  const Bytes file = read_data_file("Dravel.003");
  ASSERT_LE(file.size(), 65000u);
  const auto picture = decode_strictly(file);
  ASSERT_TRUE(picture.has_value());

  for (std::size_t i = palette_offset; i < pixels_offset; ++i) EXPECT_LE((*picture)[i], 63) << "palette byte " << i;
  const auto [lowest, highest] = std::minmax_element(picture->begin() + pixels_offset, picture->end());
  EXPECT_GE(*lowest, 16) << "entries 0 to 15 are the show's own";
  EXPECT_EQ(*highest, 255);
}

TEST(ShowPictureFile, TitleColourStandsOutOverTheTitleBand) {
  const Bytes picture = *decode_strictly(read_data_file("Dravel.003"));
  const int text = luminance(picture, 15);
  EXPECT_GE(text, 9 * 50) << "entry 15 is a bright text colour";
  long sum = 0;
  int brightest_half_count = 0;
  for (int y = 79; y <= 93; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int l = luminance(picture, picture[pixels_offset + y * 320 + x]);
      sum += l;
      if (2 * l > text) ++brightest_half_count;
    }
  }
  EXPECT_LT(sum / (15 * 320), text / 3) << "the band under the title lines is dark";
  EXPECT_LT(brightest_half_count, 15 * 320 / 50) << "few pixels there compete with the text";
}

TEST(ShowPictureFile, EveryFadedEntryIsUsed) {
  // The title fade and the phone reveal step through entries 16 to 255 one or two a
  // frame; an unused entry would be a frame in which nothing changes.
  const Bytes picture = *decode_strictly(read_data_file("Dravel.003"));
  std::set<int> used(picture.begin() + pixels_offset, picture.end());
  int unused = 0;
  for (int entry = 16; entry < 256; ++entry) unused += used.count(entry) == 0;
  EXPECT_LE(unused, 4);
  EXPECT_TRUE(used.count(16)) << "the last entry lit in the fade is seen";
}

// Every character of the texts drawn with the text font.
std::set<std::uint8_t> drawn_characters() {
  std::set<std::uint8_t> codes;
  auto add = [&](std::string_view s) { codes.insert(s.begin(), s.end()); };
  for (const char* line : texts::title_lines) add(line);
  for (const char* line : texts::phone_lines) add(line);
  for (const char* line : texts::credit_lines) add(line);
  add("Phone Numbers:");
  add(" MADE BY  ");
  return codes;
}

TEST(ShowTextFontFile, DrawsEveryCharacterOfTheTexts) {
  const Bytes font = read_data_file("Dravel.004");
  ASSERT_EQ(font.size(), 4096u);
  auto shape = [&](int code) { return Bytes(font.begin() + 16 * code, font.begin() + 16 * code + 14); };
  std::set<Bytes> shapes;
  for (std::uint8_t code : drawn_characters()) {
    if (code == ' ') continue;
    const Bytes glyph = shape(code);
    EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t b) { return b != 0; }))
        << "character 0x" << std::hex << int(code) << " is blank";
    EXPECT_TRUE(shapes.insert(glyph).second) << "character 0x" << std::hex << int(code) << " looks like another";
  }
  EXPECT_EQ(std::count(font.begin() + 32 * 16, font.begin() + 33 * 16, 0), 16) << "space is blank";
}

TEST(ShowTextFontFile, LineSignsJoinAcrossCells) {
  const Bytes font = read_data_file("Dravel.004");
  EXPECT_EQ(font[0xC4 * 16 + 7], 0xFF) << "the horizontal line spans the cell";
  for (int row = 0; row < 14; ++row) EXPECT_EQ(font[0xB3 * 16 + row] & 0x18, 0x18) << "vertical line, row " << row;
}

TEST(ShowScrollFontFile, ShadedGlyphsForEverySignOfTheScrollText) {
  const Bytes font = read_data_file("Dravel.002");
  ASSERT_EQ(font.size(), 16384u);
  for (std::uint8_t b : font) ASSERT_TRUE(b == 0 || (b >= 112 && b <= 127)) << int(b);

  const std::string_view text(texts::scroll_text, sizeof texts::scroll_text - 1);
  ASSERT_EQ(text.size(), 949u);
  std::set<Bytes> shapes;
  for (char c : std::set<char>(text.begin(), text.end())) {
    if (c == ' ') continue;
    ASSERT_TRUE(c >= 0x41 && c <= 0x70) << "code 0x" << std::hex << int(c);
    const int glyph = c - 0x41;
    const Bytes dots(font.begin() + 256 * glyph, font.begin() + 256 * (glyph + 1));
    const std::set<std::uint8_t> colours(dots.begin(), dots.end());
    EXPECT_GE(colours.size(), 4u) << "glyph " << glyph << " is shaded, not flat";
    EXPECT_TRUE(shapes.insert(dots).second) << "glyph " << glyph << " looks like another";
  }
}

TEST(ShowTexts, PhoneNumbersAreFictional) {
  for (const char* line : texts::phone_lines) {
    const std::string_view s(line);
    std::size_t at = s.find("555-");
    ASSERT_NE(at, std::string_view::npos) << s;
    for (; at != std::string_view::npos; at = s.find("555-", at + 1)) {
      ASSERT_LE(at + 8, s.size());
      EXPECT_EQ(s.substr(at + 4, 2), "01") << s;
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(s[at + 6])) &&
                  std::isdigit(static_cast<unsigned char>(s[at + 7])))
          << s;
    }
  }
}

}  // namespace
}  // namespace dravel
