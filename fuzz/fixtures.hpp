#pragma once

// Small, well-formed data files made in code: the seeds from which the fuzzers
// start, and the show's data when the generated files are not at hand.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dravel::fuzzing {

using Bytes = std::vector<std::uint8_t>;

inline void put_big_endian16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}

// One sample record of a module header.
struct SampleRecord {
  std::uint16_t length_words = 0;
  std::uint8_t volume = 0;
  std::uint16_t loop_start_words = 0;
  std::uint16_t loop_length_words = 0;
};

// One cell as the file stores it.
inline void put_cell(Bytes& b, std::size_t at, std::uint8_t sample, std::uint16_t period,
                     std::uint8_t effect, std::uint8_t param) {
  b[at] = std::uint8_t((sample & 0xF0) | (period >> 8 & 0x0F));
  b[at + 1] = std::uint8_t(period);
  b[at + 2] = std::uint8_t((sample & 0x0F) << 4 | (effect & 0x0F));
  b[at + 3] = param;
}

// A module of `patterns` patterns played in order, with a note on channel 1 on
// every row (so the show's note count runs fast), the volume, silence, speed and
// pattern-break effects, a looping and a one-shot sample. `records` is 31 for an
// "M.K." module, 15 for the older kind without a signature.
inline Bytes tiny_module(int records = 31, std::uint8_t patterns = 2, std::uint8_t speed = 1) {
  const std::size_t header = records == 31 ? 1084 : 600;
  const std::size_t song = records == 31 ? 950 : 470;
  Bytes b(header + patterns * 1024u, 0);
  const SampleRecord looping{64, 64, 16, 48};
  const SampleRecord one_shot{40, 40, 0, 1};
  const SampleRecord quiet{8, 80, 2, 0};  // a volume above 64 and a loop of nothing
  const SampleRecord list[] = {looping, one_shot, quiet};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t r = 20 + 30 * i;
    put_big_endian16(b, r + 22, list[i].length_words);
    b[r + 25] = list[i].volume;
    put_big_endian16(b, r + 26, list[i].loop_start_words);
    put_big_endian16(b, r + 28, list[i].loop_length_words);
  }
  b[song] = patterns;
  b[song + 1] = 127;
  for (std::uint8_t p = 0; p < patterns; ++p) b[song + 2 + p] = p;
  if (records == 31) {
    b[1080] = 'M', b[1081] = '.', b[1082] = 'K', b[1083] = '.';
  }
  static constexpr std::uint16_t periods[] = {856, 428, 214, 120, 113, 0, 453, 160};
  for (std::size_t p = 0; p < patterns; ++p) {
    for (std::size_t row = 0; row < 64; ++row) {
      const std::size_t at = header + p * 1024 + row * 16;
      const std::uint16_t period = periods[row % 8];
      put_cell(b, at, std::uint8_t(1 + row % 3), period, row == 0 ? 0xF : 0, speed);
      put_cell(b, at + 4, std::uint8_t(1 + (row + 1) % 3), 428, row % 4 == 1 ? 0xC : 0, 0x20);
      put_cell(b, at + 8, row % 2 ? 2 : 0, period, row % 5 == 2 ? 0xA : 0, 0);
      put_cell(b, at + 12, 3, row % 7 == 0 ? 0 : 254, row == 48 ? 0xD : 0x3, 0x20);
    }
  }
  for (const SampleRecord& s : list)
    for (std::size_t i = 0; i < s.length_words * 2u; ++i) b.push_back(std::uint8_t(i * 37));
  return b;
}

// "Dravel.003": a 6-byte header and a run-length stream that fills the picture
// buffer (10-byte header, palette, 320 x 200 pixels) exactly, with literals, runs,
// an escaped 0xFF and a run of nothing.
inline Bytes tiny_picture_file() {
  Bytes b{'P', 'I', 'C', 0, 0, 0};
  std::size_t out = 0;
  const auto literal = [&](std::uint8_t v) {
    if (v == 0xFF) {
      b.insert(b.end(), {0xFF, 1, 0xFF});
    } else {
      b.push_back(v);
    }
    ++out;
  };
  const auto run = [&](std::uint8_t count, std::uint8_t v) {
    b.insert(b.end(), {0xFF, count, v});
    out += count;
  };
  for (int i = 0; i < 10; ++i) literal(0);
  for (int i = 0; i < 768; ++i) literal(std::uint8_t(i / 3 % 64));
  run(0, 7);
  literal(0xFF);
  const std::size_t size = 64778;
  std::uint8_t colour = 0;
  while (out < size) run(std::uint8_t(std::min<std::size_t>(200, size - out)), colour++);
  return b;
}

// "Dravel.004": 256 glyphs of 16 rows.
inline Bytes tiny_text_font() {
  Bytes b(4096);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i % 16 < 14 ? 0x3C ^ (i >> 4) : 0);
  return b;
}

// "Dravel.002": 64 glyphs of 16 x 16 pixels, one byte a pixel.
inline Bytes tiny_scroll_font() {
  Bytes b(16384);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t((i / 256 + i % 16 + i / 16 % 16) % 16);
  return b;
}

}  // namespace dravel::fuzzing
