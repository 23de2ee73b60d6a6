// What the virtual PC costs the host per access of the system's code, and how far
// ahead of real time it runs. Each benchmark reports x_real_time: seconds of virtual
// time per second of CPU. The Direct* benchmarks are the baselines: the same chip
// reached without the machine's clock, events and interrupt check, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/display_control.hpp"
#include "platform/io_ports.hpp"
#include "platform/machine.hpp"
#include "test_host.hpp"
#include "timer_handler.hpp"

namespace dravel {
namespace {

void report_virtual_time(benchmark::State& state, Ticks per_iteration) {
  state.counters["x_real_time"] = benchmark::Counter(
      double(per_iteration) * double(state.iterations()) / double(ticks_per_second), benchmark::Counter::kIsRate);
}

struct Pc {
  testing::TestHost host;
  std::unique_ptr<Machine> machine = std::make_unique<Machine>(MachineConfig{}, host);
};

// IRQ 0 at `rate_hz` into a handler that only acknowledges it, as a device
// handler would after its work.
void run_timer_at(Machine& pc, std::uint32_t rate_hz) {
  testing::install_timer_handler(pc, std::uint16_t(1'193'180 / rate_hz), [&pc] { pc.out8(0x20, 0x20); });
}

void BM_DirectPicRead(benchmark::State& state) {
  Pic pic;
  pic.reset();
  for (auto _ : state) benchmark::DoNotOptimize(pic.read(pic_mask_port));
  state.SetItemsProcessed(state.iterations());
}

// A port read that promises nothing (no idle skip): clock, due events, the
// interrupt check, the port decode.
void BM_PortRead(benchmark::State& state) {
  Pc pc;
  for (auto _ : state) benchmark::DoNotOptimize(pc.machine->in8(pic_mask_port));
  state.SetItemsProcessed(state.iterations());
  report_virtual_time(state, port_access_ticks);
}

void BM_PortWrite(benchmark::State& state) {
  Pc pc;
  for (auto _ : state) pc.machine->out8(pic_mask_port, 0x00);
  state.SetItemsProcessed(state.iterations());
  report_virtual_time(state, port_access_ticks);
}

// Conventional memory is free and no interrupt point: the floor of a memory access.
void BM_ConventionalWrite(benchmark::State& state) {
  Pc pc;
  std::uint16_t offset = 0;
  for (auto _ : state) {
    pc.machine->write8(0x2000, offset, std::uint8_t(offset));
    ++offset;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// A display-memory write in the planar mode of the scenes (all four planes), through
// the machine's memory bus, and the same write straight to the VGA as the baseline.
void BM_PlanarWindowWrite(benchmark::State& state) {
  Pc pc;
  Registers r;
  r.ax = 0x13;
  pc.machine->int10(r);
  enter_planar_mode(*pc.machine);
  std::uint16_t offset = 0;
  for (auto _ : state) {
    pc.machine->write8(0xA000, offset, std::uint8_t(offset));
    ++offset;
  }
  state.SetItemsProcessed(state.iterations());
  report_virtual_time(state, display_access_ticks);
}

void BM_DirectPlanarWindowWrite(benchmark::State& state) {
  Pc pc;
  Registers r;
  r.ax = 0x13;
  pc.machine->int10(r);
  enter_planar_mode(*pc.machine);
  Vga& vga = pc.machine->vga;
  std::uint16_t offset = 0;
  for (auto _ : state) {
    vga.write_window(offset, std::uint8_t(offset));
    ++offset;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// One frame of the show's pacing: wait_retrace polls input status 1; the idle
// skip turns each wait into a few jumps of the clock.
void retrace_waits(benchmark::State& state, std::uint32_t timer_rate_hz) {
  Pc pc;
  if (timer_rate_hz) run_timer_at(*pc.machine, timer_rate_hz);
  for (auto _ : state) wait_retrace(*pc.machine);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames");
  report_virtual_time(state, ticks_per_frame);
}

void BM_RetraceWait(benchmark::State& state) { retrace_waits(state, 0); }
void BM_RetraceWaitTimer25kHz(benchmark::State& state) { retrace_waits(state, 25'000); }

// The audio path alone: a DAC's byte at each of `rate_hz` interrupts (a speaker's
// one-shot scheduled at each when `one_shots`), the 48 kHz PCM pulled every 1/50 s
// as the front ends do.
void audio_path(benchmark::State& state, std::uint32_t rate_hz, bool one_shots) {
  AudioPath audio;
  audio.enable(true);
  const std::size_t source = audio.add_source();
  std::vector<std::int16_t> pcm;
  std::uint32_t seed = 1;
  const Ticks interrupt = ticks_per_second / rate_hz;
  constexpr Ticks pull = ticks_per_second / 50;
  Ticks t = 0;
  Ticks next_pull = pull;
  for (auto _ : state) {
    for (; t < next_pull; t += interrupt) {
      seed = seed * 1664525u + 1013904223u;
      if (!one_shots) {
        audio.set_level(source, AudioPath::dac_level(std::uint8_t(seed >> 24)), t);
        continue;
      }
      audio.set_level(source, 0, t);
      audio.schedule_level(source, PcSpeaker::high_level, t + (seed >> 24) * (interrupt / 256));
    }
    pcm.clear();
    audio.render_until(next_pull, pcm);
    benchmark::DoNotOptimize(pcm.data());
    next_pull += pull;
  }
  report_virtual_time(state, pull);
}

void BM_AudioPathDac25kHz(benchmark::State& state) { audio_path(state, 25'000, false); }
void BM_AudioPathSpeaker7kHz(benchmark::State& state) { audio_path(state, 7'000, true); }

BENCHMARK(BM_DirectPicRead);
BENCHMARK(BM_PortRead);
BENCHMARK(BM_PortWrite);
BENCHMARK(BM_ConventionalWrite);
BENCHMARK(BM_DirectPlanarWindowWrite);
BENCHMARK(BM_PlanarWindowWrite);
BENCHMARK(BM_RetraceWait);
BENCHMARK(BM_RetraceWaitTimer25kHz);
BENCHMARK(BM_AudioPathDac25kHz);
BENCHMARK(BM_AudioPathSpeaker7kHz);

}  // namespace
}  // namespace dravel
