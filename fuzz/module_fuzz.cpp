// A hostile module: the loader must either load it or say it is damaged, holding
// no file and no memory block afterwards; then a few thousand rows of it are
// played through the mixer, as the timer interrupt would.
//
// Input: one byte choosing the output rate, then the module file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/machine.hpp"
#include "player/mixer.hpp"
#include "player/module_loader.hpp"
#include "player/player_data.hpp"
#include "scratch_directory.hpp"
#include "test_host.hpp"

namespace {

using namespace dravel;

constexpr std::uint8_t rates_khz[] = {7, 8, 10, 14, 16, 20, 25};
constexpr std::uint16_t program_paragraphs = 0x1000;
constexpr std::uint16_t name_offset = 0x80;  // in the program segment prefix
constexpr char module_name[] = "Dravel.005";
// Rows a few output samples long, so that a run covers thousands of them.
constexpr std::uint16_t samples_per_tick = 1;
constexpr std::uint32_t mixed_samples = 12000;

const fuzzing::ScratchDirectory& scratch() {
  static const fuzzing::ScratchDirectory directory;
  return directory;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  scratch().write(module_name, data + 1, size - 1);

  testing::TestHost host;
  auto pc = std::make_unique<Machine>(MachineConfig{.data_directory = scratch().path()}, host);
  std::uint16_t largest = 0;
  check(pc->dos.arena().resize(pc->program_segment(), program_paragraphs, largest));
  PlayerData& player = pc->memory.place<PlayerData>(std::uint16_t(pc->program_segment() + 0x10));
  player.PlaybackRate = rates_khz[data[0] % std::size(rates_khz)];
  build_volume_tables(player);
  const FarPointer name{pc->program_segment(), name_offset};
  std::memcpy(pc->memory.data() + name.linear(), module_name, sizeof module_name);

  allocate_pattern_block(*pc, player);
  check(player.pattern_block != 0);
  const std::size_t blocks_before = pc->dos.arena().blocks_in_use();
  const std::uint16_t result = load_module(*pc, player, name);
  check(pc->dos.open_files() == 0);
  check(result == 0 || result == module_damaged);
  check(player.module_loaded == (result == 0 ? 1 : 0));
  if (result == module_damaged) check(pc->dos.arena().blocks_in_use() == blocks_before);
  const std::size_t blocks_loaded = pc->dos.arena().blocks_in_use();

  // Playback as start_playback leaves it, with ticks of one output sample.
  player.tick_length = samples_per_tick;
  player.row_length = 6 * samples_per_tick;
  player.row_countdown = 1;
  player.order_position = 0;
  player.row_pointer = std::uint16_t(player.module_header[header_order_table] * 1024);
  pc->cli();
  for (std::uint32_t i = 0; i < mixed_samples; ++i) {
    mix_sample(*pc, player);
    // A row of speed 0 lasts 65,536 samples; skip to its end.
    if (player.row_countdown > 255) player.row_countdown = 1;
  }

  // Loading again gives back the first load's sample blocks before taking new ones.
  check(load_module(*pc, player, name) == result);
  check(pc->dos.arena().blocks_in_use() == blocks_loaded);
  check(pc->dos.open_files() == 0);

  free_samples(*pc, player);
  free_pattern_block(*pc, player);
  check(pc->dos.arena().blocks_in_use() == blocks_before - 1);
  return 0;
}
