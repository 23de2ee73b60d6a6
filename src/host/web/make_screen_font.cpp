// dravel_make_screen_font: the page's text screen font, 256 glyphs of 8 x 16 dots in
// code page 437 order (16 bytes a glyph, bit 7 leftmost), from a PC console font
// in PSF 1 format with a Unicode table. A glyph the console font lacks comes from
// the show's own text font (Dravel.004, the same layout).
//
//   dravel_make_screen_font CONSOLE.psf Dravel.004 OUT

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/terminal/cp437.hpp"

namespace {

constexpr int glyph_bytes = 16;
constexpr int glyph_count = 256;

std::vector<std::uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot open ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The console font's glyphs by the first character its Unicode table gives each.
struct ConsoleFont {
  std::vector<std::uint8_t> bytes;
  std::map<char32_t, std::size_t> glyph_of;  // character -> offset of its 16 bytes
};

ConsoleFont read_psf1(const char* path) {
  constexpr std::uint8_t mode_512_glyphs = 0x01, mode_has_table = 0x02, mode_has_sequences = 0x04;
  ConsoleFont font{read_file(path), {}};
  const std::vector<std::uint8_t>& b = font.bytes;
  if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04) throw std::runtime_error(std::string(path) + ": not a PSF 1 font");
  const std::uint8_t mode = b[2];
  if (b[3] != glyph_bytes) throw std::runtime_error(std::string(path) + ": not 16 scan lines high");
  if (!(mode & (mode_has_table | mode_has_sequences)))
    throw std::runtime_error(std::string(path) + ": no Unicode table");
  const std::size_t glyphs = (mode & mode_512_glyphs) ? 512 : 256;
  std::size_t at = 4 + glyphs * glyph_bytes;
  for (std::size_t glyph = 0; glyph < glyphs && at + 1 < b.size(); at += 2) {
    const char32_t entry = char32_t(b[at] | b[at + 1] << 8);
    if (entry == 0xFFFF) {
      ++glyph;
    } else if (entry != 0xFFFE) {  // 0xFFFE starts the glyph's sequences, which count as characters too
      font.glyph_of.emplace(entry, 4 + glyph * glyph_bytes);
    }
  }
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dravel_make_screen_font CONSOLE.psf Dravel.004 OUT\n");
    return 2;
  }
  try {
    const ConsoleFont console = read_psf1(argv[1]);
    const std::vector<std::uint8_t> show_font = read_file(argv[2]);
    if (show_font.size() != glyph_count * glyph_bytes)
      throw std::runtime_error(std::string(argv[2]) + ": not a 4096-byte font");
    std::vector<std::uint8_t> out(show_font);
    int borrowed = 0;
    for (int code = 1; code < glyph_count; ++code) {
      const auto found = console.glyph_of.find(dravel::cp437_to_unicode(std::uint8_t(code)));
      if (found == console.glyph_of.end()) {
        ++borrowed;
        continue;
      }
      std::copy_n(console.bytes.begin() + std::ptrdiff_t(found->second), glyph_bytes, out.begin() + code * glyph_bytes);
    }
    std::fill_n(out.begin(), glyph_bytes, 0);  // byte 0 shows blank
    std::ofstream file(argv[3], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    std::printf("screen font: %d glyphs from %s, %d from the show's font\n", glyph_count - 1 - borrowed, argv[1],
                borrowed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravel_make_screen_font: %s\n", e.what());
    return 1;
  }
  return 0;
}
