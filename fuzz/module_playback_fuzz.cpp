// A hostile module that loads, played through the mixer and the row sequencer as
// the timer interrupt would, with ticks one output sample long so that a short run
// crosses hundreds of rows: every byte a channel reads must lie inside its sample's
// block, every row inside the loaded patterns, every volume and table offset inside
// its range; afterwards every block goes back.
//
// Input: one byte choosing the output rate, then the module file (module_input.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "module_input.hpp"
#include "platform/machine.hpp"
#include "player/mixer.hpp"
#include "player/module_loader.hpp"
#include "player/player_data.hpp"
#include "reused_machine.hpp"
#include "temp_directory.hpp"

namespace {

using namespace dravel;

constexpr std::uint16_t samples_per_tick = 1;
constexpr std::uint32_t mixed_samples = 1500;

void check(bool condition) {
  if (!condition) std::abort();
}

// The volume tables, built once: they depend on nothing the input holds.
const std::array<std::uint8_t, 65 * 256>& volume_tables() {
  static const auto tables = [] {
    auto player = std::make_unique<PlayerData>();
    build_volume_tables(*player);
    return player->volume_tables;
  }();
  return tables;
}

using SampleEntries = std::array<std::size_t, 4>;

SampleEntries sample_entries(const PlayerData& player) {
  SampleEntries entries{};
  for (std::size_t c = 0; c < entries.size(); ++c) entries[c] = player.channels[c].sample >> 1;
  return entries;
}

// After one output sample: each channel read the byte at the offset it reached, in
// the sample it had before the row decoded at the end (if any) switched it.
void check_channels(const PlayerData& player, const SampleEntries& read_from) {
  check(player.row_pointer < player.pattern_count * pattern_bytes);
  for (std::size_t c = 0; c < read_from.size(); ++c) {
    const ChannelState& channel = player.channels[c];
    check(channel.sample <= 60 && channel.sample % 2 == 0);
    check(channel.volume <= max_volume && channel.volume_table <= max_volume * volume_table_size);
    const std::size_t entry = read_from[c];
    if (player.samples.block[entry] == 0) continue;
    const std::uint32_t block_bytes = ((player.samples.length[entry] >> 4) + 2u) * 16;
    check((channel.position >> 8) < block_bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzzing::module_input_header) return -1;
  static const auto scratch = testing::TempDirectory::in_memory();
  static fuzzing::ReusedMachine machine({.data_directory = scratch.path()});
  scratch.write(fuzzing::module_file_name, {data + fuzzing::module_input_header, size - fuzzing::module_input_header});

  Machine& pc = machine.restore();
  auto [player, name] = fuzzing::prepare_module_run(pc, fuzzing::rate_from(data[0]));
  player.volume_tables = volume_tables();
  const std::size_t blocks_before = pc.dos.arena().blocks_in_use();
  if (load_module(pc, player, name) != 0) return 0;  // the loader's own target covers the rest

  // Playback as start_playback leaves it, with ticks of one output sample.
  player.tick_length = samples_per_tick;
  player.row_length = 6 * samples_per_tick;
  player.row_countdown = 1;
  player.order_position = 0;
  player.row_pointer = std::uint16_t(player.module_header[header_order_table] * pattern_bytes);
  pc.cli();
  for (std::uint32_t i = 0; i < mixed_samples; ++i) {
    const SampleEntries read_from = sample_entries(player);
    mix_sample(pc, player);
    check_channels(player, read_from);
    // A row of speed 0 lasts 65,536 samples; skip to its end.
    if (player.row_countdown > 255) player.row_countdown = 1;
  }

  free_samples(pc, player);
  free_pattern_block(pc, player);
  check(pc.dos.arena().blocks_in_use() == blocks_before - 1);
  return 0;
}
