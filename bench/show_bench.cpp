// The complete show with the shipped data, from the dialogue to the return to DOS,
// on a host that asks for no frames and takes no sound: the cost of the virtual PC
// and the system's code alone. x_real_time is seconds of show per second of CPU.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/machine.hpp"
#include "show/entry_point.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

// The dialogue's answers: device, then rate.
void whole_show(benchmark::State& state, std::string keys) {
  Ticks show_ticks = 0;
  for (auto _ : state) {
    testing::TestHost host;
    host.type(keys);
    MachineConfig config;
    config.data_directory = DRAVEL_DATA_DIR;
    auto pc = std::make_unique<Machine>(config, host);
    try {
      dravel_entry_point(*pc);
      state.SkipWithError("the show did not end through DOS");
    } catch (const ProgramTerminated&) {
    }
    show_ticks += pc->now();
  }
  state.counters["x_real_time"] =
      benchmark::Counter(double(show_ticks) / double(ticks_per_second), benchmark::Counter::kIsRate);
  state.counters["show_s"] = double(show_ticks) / double(ticks_per_second) / double(state.iterations());
}

BENCHMARK_CAPTURE(whole_show, lpt1_8khz, std::string("11"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_show, lpt1_25khz, std::string("16"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_show, sound_blaster_25khz, std::string("36"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_show, speaker_7khz, std::string("4"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravel
