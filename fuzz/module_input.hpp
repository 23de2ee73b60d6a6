#pragma once

// How a module fuzz input is laid out: one byte choosing the output rate, then the
// module file. And the machine as the show has it when it loads the module: the
// program block shrunk to 64 KiB, the player data in it, the rate chosen, the file
// name in place and the pattern block allocated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/machine.hpp"
#include "player/module_loader.hpp"
#include "player/player_data.hpp"

namespace dravel::fuzzing {

inline constexpr std::size_t module_input_header = 1;
inline constexpr char module_file_name[] = "Dravel.005";
inline constexpr std::uint16_t program_paragraphs = 0x1000;

inline std::uint8_t rate_from(std::uint8_t b) {
  constexpr std::uint8_t rates_khz[] = {7, 8, 10, 14, 16, 20, 25};
  return rates_khz[b % std::size(rates_khz)];
}

// A zero-terminated file name at `offset` in the program segment prefix.
inline FarPointer place_file_name(Machine& pc, std::uint16_t offset, const char* name) {
  const FarPointer at{pc.program_segment(), offset};
  std::memcpy(pc.memory.data() + at.linear(), name, std::strlen(name) + 1);
  return at;
}

struct ModuleRun {
  PlayerData& player;
  FarPointer file_name;
};

inline ModuleRun prepare_module_run(Machine& pc, std::uint8_t rate_khz) {
  std::uint16_t largest = 0;
  if (!pc.dos.arena().resize(pc.program_segment(), program_paragraphs, largest)) std::abort();
  PlayerData& player = pc.memory.place<PlayerData>(std::uint16_t(pc.program_segment() + 0x10));
  player.PlaybackRate = rate_khz;
  allocate_pattern_block(pc, player);
  if (player.pattern_block == 0) std::abort();
  return {player, place_file_name(pc, 0x80, module_file_name)};
}

}  // namespace dravel::fuzzing
