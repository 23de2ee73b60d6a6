// Modules from the tests' module builder, played as dravel-play plays them (the
// player on a headless virtual PC, in chunks of 1/50 s), against their reference
// files in tests/golden/module_<name>.txt: a line a second with the song position,
// the notes counted and the hash of the sound as heard. Regenerate them with
// scripts/rebaseline.sh.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "golden_file.hpp"
#include "golden_hash.hpp"
#include "host/runs/module_playback.hpp"
#include "module_builder.hpp"
#include "temp_directory.hpp"

namespace dravel {
namespace {

using testing::expect_golden;
using testing::Fnv1a;
using testing::ModuleBuilder;

constexpr std::uint16_t c2 = 428, d2 = 381, e2 = 339, g2 = 285, a2 = 254, c3 = 214;

// A square wave looped whole, and a falling ramp that plays once.
void add_square_and_ramp(ModuleBuilder& m) {
  for (int i = 0; i < 64; ++i) m.samples[0].data.push_back(i % 32 < 16 ? 90 : -90);
  m.samples[0].loop_length_words = 32;
  for (int i = 0; i < 3000; ++i) m.samples[1].data.push_back(std::int8_t(120 - i * 240 / 3000));
  m.samples[1].volume = 48;
}

std::string render(const ModuleBuilder& module, SoundOutput output, std::uint8_t rate_khz, unsigned seconds) {
  testing::TempDirectory files;
  files.write("SONG.MOD", module.bytes());
  const auto playback = std::make_unique<ModulePlayback>(files.path() / "SONG.MOD", output, rate_khz);
  EXPECT_EQ(playback->load(), 0);
  EXPECT_TRUE(playback->start());

  std::string lines = "# second, order position, row, notes counted on channel 1, hash of the sound (48 kHz)\n";
  constexpr int chunks_a_second = 50;
  std::vector<std::int16_t> pcm;
  for (unsigned second = 1; second <= seconds; ++second) {
    Fnv1a sound;
    std::size_t samples = 0;
    for (int chunk = 0; chunk < chunks_a_second; ++chunk) {
      pcm.clear();
      playback->play(ticks_per_second / chunks_a_second, pcm);
      sound.add_samples(pcm);
      samples += pcm.size();
    }
    EXPECT_EQ(samples, AudioPath::rate_hz) << "second " << second << ": the chunks must add up to the time played";
    const PlayerData& p = playback->player();
    char line[100];
    std::snprintf(line, sizeof line, "%3u %3u %2u %5u %s\n", second, p.order_position, p.row, p.NoteCounter,
                  sound.hex().c_str());
    lines += line;
  }
  return lines;
}

// Speed (F), pattern break (D) and set volume (C) over two patterns, with the
// volume effect A silencing a channel; the song then starts again at position 0.
TEST(GoldenModule, SpeedBreakAndVolume) {
  ModuleBuilder m;
  add_square_and_ramp(m);
  m.song_length = 2;
  m.orders[1] = 1;
  m.cell(0, 0, 0) = {c2, 1, 0xF, 3};
  m.cell(0, 0, 1) = {e2, 2, 0, 0};
  m.cell(0, 4, 0) = {0, 0, 0xC, 0x20};
  m.cell(0, 8, 2) = {g2, 1, 0xC, 0x10};
  m.cell(0, 8, 1) = {a2, 2, 0, 0};
  m.cell(0, 12, 1) = {0, 0, 0xF, 8};
  m.cell(0, 16, 0) = {d2, 1, 0xD, 0x20};
  m.cell(1, 0, 3) = {c3, 2, 0, 0};
  m.cell(1, 0, 0) = {0, 0, 0xA, 0};
  m.cell(1, 6, 1) = {c2, 1, 0xF, 2};
  m.cell(1, 10, 0) = {e2, 0, 0xA, 0};
  m.cell(1, 24, 2) = {0, 0, 0xD, 0};
  expect_golden("module_speed_break_volume.txt", render(m, SoundOutput::sound_blaster, 25, 12));
}

// Three patterns that sound different, the song restarting at position 1.
TEST(GoldenModule, RestartPosition) {
  ModuleBuilder m;
  add_square_and_ramp(m);
  m.song_length = 3;
  m.restart_position = 1;
  for (std::uint8_t order = 0; order < 3; ++order) m.orders[order] = order;
  const std::uint16_t periods[3] = {c2, e2, a2};
  for (std::size_t pattern = 0; pattern < 3; ++pattern) {
    m.cell(pattern, 0, 0) = {periods[pattern], 1, 0xF, 1};
    for (std::size_t row = 0; row < 64; row += 8) m.cell(pattern, row, 1) = {periods[pattern], 2, 0, 0};
  }
  expect_golden("module_restart_position.txt", render(m, SoundOutput::lpt1, 8, 10));
}

// A 15-sample module (no signature), its last sample played.
TEST(GoldenModule, FifteenSamples) {
  ModuleBuilder m;
  m.fifteen_samples = true;
  for (int i = 0; i < 400; ++i) m.samples[14].data.push_back(std::int8_t((i * 7) % 200 - 100));
  m.samples[14].loop_start_words = 50;
  m.samples[14].loop_length_words = 150;
  for (int i = 0; i < 256; ++i) m.samples[0].data.push_back(std::int8_t(i));
  for (std::size_t row = 0; row < 64; row += 4) {
    m.cell(0, row, 0) = {row % 8 ? c2 : g2, 15, 0, 0};
    m.cell(0, row + 2, 3) = {c3, 1, 0xC, std::uint8_t(row)};
  }
  expect_golden("module_fifteen_samples.txt", render(m, SoundOutput::speaker, 7, 8));
}

// Looping samples: a loop in the middle of a sample, a loop of the whole sample,
// and a sample without a loop held past its end; a sample number alone switches a
// playing channel to another sample.
TEST(GoldenModule, LoopingSamples) {
  ModuleBuilder m;
  add_square_and_ramp(m);
  for (int i = 0; i < 1000; ++i) m.samples[2].data.push_back(std::int8_t(i < 300 ? (i % 50) * 2 : 100 - (i % 25) * 8));
  m.samples[2].loop_start_words = 150;
  m.samples[2].loop_length_words = 350;
  m.cell(0, 0, 0) = {c2, 3, 0, 0};
  m.cell(0, 0, 1) = {d2, 2, 0, 0};
  m.cell(0, 0, 2) = {a2, 1, 0, 0};
  m.cell(0, 32, 2) = {0, 3, 0, 0};
  m.cell(0, 48, 0) = {0, 1, 0, 0};
  expect_golden("module_looping_samples.txt", render(m, SoundOutput::lpt2, 20, 10));
}

}  // namespace
}  // namespace dravel
