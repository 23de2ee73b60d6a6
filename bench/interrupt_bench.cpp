// The player's share of the machine: one timer interrupt of each device at 25 kHz
// (the device handler, mix_sample and the DSP or DAC writes), and mix_sample and
// play_row called alone, on the shipped module. x_real_time is virtual time per
// second of CPU. BM_TimerInterruptBare, a handler that only acknowledges the
// interrupt, is the baseline: the machine's own cost of an interrupt.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/runs/module_playback.hpp"
#include "player/mixer.hpp"
#include "player/row_sequencer.hpp"
#include "test_host.hpp"
#include "timer_handler.hpp"

namespace dravel {
namespace {

void report_virtual_time(benchmark::State& state, Ticks per_iteration) {
  state.counters["x_real_time"] = benchmark::Counter(
      double(per_iteration) * double(state.iterations()) / double(ticks_per_second), benchmark::Counter::kIsRate);
}

// The shipped module playing through `output`, the audio path off: nothing but
// the interrupts.
std::unique_ptr<ModulePlayback> playing(SoundOutput output, std::uint8_t rate_khz, benchmark::State& state) {
  auto playback = std::make_unique<ModulePlayback>(DRAVEL_DATA_DIR "/Dravel.005", output, rate_khz);
  if (playback->load() != 0 || !playback->start()) state.SkipWithError("cannot play the shipped module");
  playback->machine().audio.enable(false);
  return playback;
}

void timer_interrupt(benchmark::State& state, SoundOutput output, std::uint8_t rate_khz) {
  auto playback = playing(output, rate_khz, state);
  Machine& pc = playback->machine();
  const Ticks period = pc.pit.channel0_period();
  for (auto _ : state) pc.advance_to(pc.now() + period);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("interrupts");
  report_virtual_time(state, period);
}

void BM_TimerInterruptBare(benchmark::State& state) {
  testing::TestHost host;
  auto pc = std::make_unique<Machine>(MachineConfig{}, host);
  testing::install_timer_handler(*pc, std::uint16_t(1'193'180 / 25'000), [&pc = *pc] { pc.out8(0x20, 0x20); });
  const Ticks period = pc->pit.channel0_period();
  for (auto _ : state) pc->advance_to(pc->now() + period);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("interrupts");
  report_virtual_time(state, period);
}

// Called from the foreground with interrupts off, so no handler runs besides.
void BM_MixSample(benchmark::State& state) {
  auto playback = playing(SoundOutput::sound_blaster, 25, state);
  Machine& pc = playback->machine();
  PlayerData& player = playback->player();
  const Ticks period = pc.pit.channel0_period();
  pc.cli();
  for (auto _ : state) {
    mix_sample(pc, player);
    benchmark::DoNotOptimize(player.output_sample);
  }
  state.SetItemsProcessed(state.iterations());
  report_virtual_time(state, period);
}

void BM_PlayRow(benchmark::State& state) {
  auto playback = playing(SoundOutput::sound_blaster, 25, state);
  Machine& pc = playback->machine();
  PlayerData& player = playback->player();
  pc.cli();
  Ticks rows_ticks = 0;
  for (auto _ : state) {
    play_row(pc, player);
    rows_ticks += Ticks{player.row_length} * pc.pit.channel0_period();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("rows");
  state.counters["x_real_time"] =
      benchmark::Counter(double(rows_ticks) / double(ticks_per_second), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TimerInterruptBare);
BENCHMARK_CAPTURE(timer_interrupt, lpt1_25khz, SoundOutput::lpt1, 25);
BENCHMARK_CAPTURE(timer_interrupt, sound_blaster_25khz, SoundOutput::sound_blaster, 25);
BENCHMARK_CAPTURE(timer_interrupt, speaker_7khz, SoundOutput::speaker, 7);
BENCHMARK(BM_MixSample);
BENCHMARK(BM_PlayRow);

}  // namespace
}  // namespace dravel
