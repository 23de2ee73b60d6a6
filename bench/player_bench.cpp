// Seconds of music rendered per second of CPU through each sound device, the whole
// path: timer interrupts, player, device, audio path at 48 kHz.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/runs/module_playback.hpp"
#include "module_builder.hpp"
#include "temp_directory.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;
using testing::TempDirectory;

// Eight looped and one-shot samples, notes on every channel on most rows, a few
// volume effects: the work of an ordinary four-channel song.
std::vector<std::uint8_t> busy_module() {
  ModuleBuilder m;
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 8; ++i) {
    auto& s = m.samples[i];
    const int length = 2000 + 1500 * i;
    for (int k = 0; k < length; ++k) s.data.push_back(std::int8_t(int(next(200)) - 100));
    s.volume = std::uint8_t(64 - 4 * i);
    if (i % 2 == 0) {
      s.loop_start_words = std::uint16_t(length / 8);
      s.loop_length_words = std::uint16_t(length / 4);
    }
  }
  m.song_length = 16;
  for (std::uint8_t i = 0; i < 16; ++i) m.orders[i] = i % 8;
  for (int p = 0; p < 8; ++p)
    for (int row = 0; row < 64; ++row)
      for (int ch = 0; ch < 4; ++ch) {
        if (next(10) < 3) continue;
        const std::uint8_t effects[] = {0, 0, 0, 0xC, 0xA, 0x1};
        const std::uint8_t effect = effects[next(6)];
        m.cell(p, row, ch) = {period_table[1 + next(35)], std::uint8_t(1 + next(8)), effect,
                              std::uint8_t(effect == 0xC ? next(65) : 0)};
      }
  return m.bytes();
}

struct Device {
  SoundOutput output;
  std::uint8_t rate_khz;
};

void render(benchmark::State& state, Device device, bool with_start_up) {
  TempDirectory files;
  files.write("BUSY.MOD", busy_module());
  constexpr Ticks seconds_per_run = 10;
  std::vector<std::int16_t> pcm;
  auto playback = std::make_unique<ModulePlayback>(files.path() / "BUSY.MOD", device.output, device.rate_khz);
  if (playback->load() != 0 || !playback->start()) state.SkipWithError("cannot play the module");
  for (auto _ : state) {
    if (with_start_up) {
      playback = std::make_unique<ModulePlayback>(files.path() / "BUSY.MOD", device.output, device.rate_khz);
      playback->load();
      playback->start();
    }
    for (Ticks s = 0; s < seconds_per_run * 50; ++s) {
      pcm.clear();
      playback->play(ticks_per_second / 50, pcm);
      benchmark::DoNotOptimize(pcm.data());
    }
  }
  state.counters["x_real_time"] =
      benchmark::Counter(double(seconds_per_run) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(render, lpt1_25khz, Device{SoundOutput::lpt1, 25}, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, sound_blaster_25khz, Device{SoundOutput::sound_blaster, 25}, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, speaker_7khz, Device{SoundOutput::speaker, 7}, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, sound_blaster_25khz_with_start_up, Device{SoundOutput::sound_blaster, 25}, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravel
