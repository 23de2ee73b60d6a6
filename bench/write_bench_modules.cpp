// Writes the modules bench/run.sh plays through dravel-play and through another MOD
// player to compare the two. Each plays for a minute or more, so start-up counts
// for little, and each works a different part of the player.
//
//   write_bench_modules DIRECTORY

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "module_builder.hpp"
#include "player/player_data.hpp"

namespace {

using dravel::period_table;
using dravel::testing::ModuleBuilder;
using dravel::testing::ModuleSample;

constexpr int rows = 64;
constexpr int channels = 4;

// `cycles` periods of a triangle wave `cycle` bytes long, looped from `attack_cycles`
// on (0: the whole sample).
ModuleSample looped_triangle(int cycle, int cycles, int attack_cycles, std::uint8_t volume) {
  ModuleSample s;
  for (int i = 0; i < cycle * cycles; ++i) {
    const int phase = i % cycle;
    s.data.push_back(std::int8_t(std::abs(phase * 400 / cycle - 200) - 100));
  }
  s.volume = volume;
  s.loop_start_words = std::uint16_t(attack_cycles * cycle / 2);
  s.loop_length_words = std::uint16_t((cycles - attack_cycles) * cycle / 2);
  return s;
}

// A sine `length` bytes long that dies away, played once.
ModuleSample fading_sine(int length, double cycle, std::uint8_t volume) {
  ModuleSample s;
  for (int i = 0; i < length; ++i)
    s.data.push_back(std::int8_t(110 * (1.0 - double(i) / length) * std::sin(2 * std::numbers::pi * i / cycle)));
  s.volume = volume;
  return s;
}

// The song plays patterns 0 to `patterns` - 1 over and over, `length` orders in all.
void set_orders(ModuleBuilder& m, int patterns, int length) {
  m.song_length = std::uint8_t(length);
  for (int i = 0; i < length; ++i) m.orders[i] = std::uint8_t(i % patterns);
}

// A note from the middle two octaves, stepping through them.
std::uint16_t middle_note(int n) { return period_table[7 + n % 24]; }

// A note on every row of every channel, each channel on its own looped sample.
ModuleBuilder four_looped_channels() {
  ModuleBuilder m;
  m.samples[0] = looped_triangle(32, 64, 0, 64);
  m.samples[1] = looped_triangle(50, 80, 20, 56);
  m.samples[2] = looped_triangle(128, 40, 8, 48);
  m.samples[3] = looped_triangle(20, 300, 100, 60);
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < rows; ++row)
      for (int ch = 0; ch < channels; ++ch)
        m.cell(p, row, ch) = {middle_note(row * 5 + ch * 7 + p * 3), std::uint8_t(1 + ch), 0, 0};
  set_orders(m, 4, 12);
  return m;
}

// Samples of 60000 bytes, several seconds each, retriggered every eight rows long
// before they end, the channels two rows apart.
ModuleBuilder long_one_shots() {
  ModuleBuilder m;
  for (int i = 0; i < 4; ++i) m.samples[i] = fading_sine(60000, 24 + 9 * i, std::uint8_t(64 - 6 * i));
  for (int p = 0; p < 2; ++p)
    for (int row = 0; row < rows; row += 2) {
      const int ch = row / 2 % channels;
      m.cell(p, row, ch) = {middle_note(row / 8 * 3 + ch * 5 + p), std::uint8_t(1 + (ch + p) % 4), 0, 0};
    }
  set_orders(m, 2, 12);
  return m;
}

// The highest notes on two channels, short loops taken many bytes at a time; the
// lowest notes on the other two, long loops crawled through.
ModuleBuilder high_and_low_notes() {
  ModuleBuilder m;
  m.samples[0] = looped_triangle(8, 4, 0, 64);
  m.samples[1] = looped_triangle(16, 2, 0, 64);
  m.samples[2] = looped_triangle(512, 20, 2, 64);
  m.samples[3] = looped_triangle(300, 30, 0, 64);
  const auto high = [](int n) { return period_table[period_table.size() - 1 - n % 6]; };
  const auto low = [](int n) { return period_table[1 + n % 6]; };
  for (int p = 0; p < 2; ++p)
    for (int row = 0; row < rows; ++row) {
      m.cell(p, row, 0) = {high(row), 1, 0, 0};
      m.cell(p, row, 1) = {high(row + 3), 2, 0, 0};
      if (row % 4 == 0) m.cell(p, row, 2) = {low(row / 4), 3, 0, 0};
      if (row % 4 == 2) m.cell(p, row, 3) = {low(row / 4 + p), 4, 0, 0};
    }
  set_orders(m, 2, 12);
  return m;
}

// The older layout without a signature, its fifteen samples all played, looped and
// not, with volume effects.
ModuleBuilder fifteen_samples() {
  ModuleBuilder m;
  m.fifteen_samples = true;
  for (int i = 0; i < 15; ++i)
    m.samples[i] = i % 2 ? fading_sine(4000 + 2000 * i, 20 + i, 60) : looped_triangle(16 + 8 * i, 30, i % 4, 56);
  for (int p = 0; p < 3; ++p)
    for (int row = 0; row < rows; ++row)
      for (int ch = 0; ch < channels; ++ch) {
        if ((row + ch) % 2) continue;
        const bool louder = row % 16 == 8;
        m.cell(p, row, ch) = {middle_note(row * 7 + ch * 2 + p), std::uint8_t(1 + (row / 2 + ch * 4 + p) % 15),
                              std::uint8_t(louder ? 0xC : 0), std::uint8_t(louder ? 32 + ch * 8 : 0)};
      }
  set_orders(m, 3, 12);
  return m;
}

// Speed effects every eight rows, from one tick a row to twelve, and pattern breaks
// halfway through every other pattern, with notes on every row.
ModuleBuilder speed_changes() {
  ModuleBuilder m;
  for (int i = 0; i < 4; ++i) m.samples[i] = looped_triangle(24 + 16 * i, 40, 4, 60);
  constexpr std::uint8_t speeds[] = {1, 2, 3, 6, 12, 4, 2, 9};
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < rows; ++row) {
      for (int ch = 1; ch < channels; ++ch)
        m.cell(p, row, ch) = {middle_note(row * 3 + ch * 4 + p), std::uint8_t(1 + (row + ch) % 4), 0, 0};
      if (row % 8 == 0)
        m.cell(p, row, 0) = {middle_note(row + p), 1, 0xF, speeds[(row / 8 + p) % 8]};
      else
        m.cell(p, row, 0) = {middle_note(row * 2 + p), 1, 0, 0};
    }
  for (int p = 1; p < 4; p += 2) m.cell(p, 31, 3).effect = 0xD;
  set_orders(m, 4, 16);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_bench_modules DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  const struct {
    const char* name;
    ModuleBuilder module;
  } modules[] = {
      {"four_looped_channels.mod", four_looped_channels()},
      {"long_one_shots.mod", long_one_shots()},
      {"high_and_low_notes.mod", high_and_low_notes()},
      {"fifteen_samples.mod", fifteen_samples()},
      {"speed_changes.mod", speed_changes()},
  };
  for (const auto& [name, module] : modules) {
    const std::vector<std::uint8_t> bytes = module.bytes();
    std::ofstream file(directory / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file.flush()) {
      std::fprintf(stderr, "write_bench_modules: cannot write %s\n", (directory / name).c_str());
      return 1;
    }
  }
  return 0;
}
