#pragma once

// Small, well-formed data files made in code: the seeds from which the fuzzers
// start, and the show's data when the generated files are not at hand.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "module_builder.hpp"

namespace dravel::fuzzing {

using Bytes = std::vector<std::uint8_t>;

// A module of `patterns` patterns played in order, with a note on channel 1 on
// every row (so the show's note count runs fast), the volume, silence, speed and
// pattern-break effects, a looping and a one-shot sample. `records` is 31 for an
// "M.K." module, 15 for the older kind without a signature.
inline Bytes tiny_module(int records = 31, std::uint8_t patterns = 2, std::uint8_t speed = 1) {
  testing::ModuleBuilder m;
  m.fifteen_samples = records != 31;
  const auto sample = [](std::uint16_t length_words, std::uint8_t volume, std::uint16_t loop_start_words,
                         std::uint16_t loop_length_words) {
    testing::ModuleSample s{
        .volume = volume, .loop_start_words = loop_start_words, .loop_length_words = loop_length_words};
    for (std::size_t i = 0; i < length_words * 2u; ++i) s.data.push_back(std::int8_t(i * 37));
    return s;
  };
  m.samples[0] = sample(64, 64, 16, 48);  // looping
  m.samples[1] = sample(40, 40, 0, 1);    // one-shot
  m.samples[2] = sample(8, 80, 2, 0);     // a volume above 64 and a loop of nothing
  m.song_length = patterns;
  for (std::uint8_t p = 0; p < patterns; ++p) m.orders[p] = p;
  static constexpr std::uint16_t periods[] = {856, 428, 214, 120, 113, 0, 453, 160};
  for (std::size_t p = 0; p < patterns; ++p) {
    for (std::size_t row = 0; row < 64; ++row) {
      const std::uint16_t period = periods[row % 8];
      m.cell(p, row, 0) = {period, std::uint8_t(1 + row % 3), std::uint8_t(row == 0 ? 0xF : 0), speed};
      m.cell(p, row, 1) = {428, std::uint8_t(1 + (row + 1) % 3), std::uint8_t(row % 4 == 1 ? 0xC : 0), 0x20};
      m.cell(p, row, 2) = {period, std::uint8_t(row % 2 ? 2 : 0), std::uint8_t(row % 5 == 2 ? 0xA : 0), 0};
      m.cell(p, row, 3) = {std::uint16_t(row % 7 == 0 ? 0 : 254), 3, std::uint8_t(row == 48 ? 0xD : 0x3), 0x20};
    }
  }
  return m.bytes();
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
