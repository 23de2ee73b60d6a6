#pragma once

// The player's tests' rig: a virtual PC with the player data laid out as the show
// lays it, and a directory for the modules it loads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "make_machine.hpp"
#include "platform/machine.hpp"
#include "player/mixer.hpp"
#include "player/module_loader.hpp"
#include "player/output_devices.hpp"
#include "player/player_data.hpp"
#include "temp_directory.hpp"
#include "test_host.hpp"

namespace dravel::testing {

// A virtual PC with the player data in the program's memory, its volume tables
// built and its handlers installed, as at the start of the show.
struct PlayerRig {
  TempDirectory files;
  TestHost host;
  std::unique_ptr<Machine> pc;
  PlayerData* player = nullptr;
  FarPointer name{};

  explicit PlayerRig(MachineConfig config = {}) {
    config.data_directory = files.path();
    pc = make_machine(host, config);
    Registers r{.ax = 0x4A00, .bx = 0x1000, .es = pc->program_segment()};
    pc->int21(r);
    player = &pc->memory.place<PlayerData>(pc->program_segment());
    name = {std::uint16_t(pc->program_segment() + (sizeof(PlayerData) + 15) / 16), 0};
    build_volume_tables(*player);
    install_player_routines(*pc, *player);
  }

  // Writes the file and loads it at `rate_khz`; load_module's result.
  std::uint16_t load(const std::vector<std::uint8_t>& file, std::uint8_t rate_khz = 8) {
    files.write("MODULE.MOD", file);
    return load_named("MODULE.MOD", rate_khz);
  }
  std::uint16_t load_named(const std::string& file_name, std::uint8_t rate_khz = 8) {
    for (std::size_t i = 0; i <= file_name.size(); ++i)
      pc->memory.write8({name.segment, std::uint16_t(i)}, i < file_name.size() ? std::uint8_t(file_name[i]) : 0);
    player->PlaybackRate = rate_khz;
    if (player->pattern_block == 0) allocate_pattern_block(*pc, *player);
    return load_module(*pc, *player, name);
  }

  std::uint8_t sample_byte(std::size_t sample_number, std::uint32_t offset) const {
    const std::uint16_t block = player->samples.block[sample_number - 1];
    return pc->memory.data()[(std::uint32_t{block} << 4) + offset];
  }
  std::uint8_t pattern_byte(std::uint32_t offset) const {
    return pc->memory.data()[(std::uint32_t{player->pattern_block} << 4) + offset];
  }
};

}  // namespace dravel::testing
