#pragma once

// MOD files built in code for the player's tests, and a virtual PC with the player
// data laid out as the show lays it.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "player/mixer.hpp"
#include "player/module_loader.hpp"
#include "player/output_devices.hpp"
#include "player/player_data.hpp"
#include "test_host.hpp"

namespace dravel::testing {

struct FixtureSample {
  std::vector<std::int8_t> data;      // signed, as in the file
  std::uint8_t volume = 64;
  std::uint16_t loop_start_words = 0;
  std::uint16_t loop_length_words = 1;  // 1: no loop
  std::uint16_t length_words = 0;       // 0: data.size() / 2
};

struct FixtureCell {
  std::uint16_t period = 0;
  std::uint8_t sample = 0;
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

// A module as its fields; bytes() gives the file.
struct ModuleFixture {
  std::array<FixtureSample, 31> samples{};
  std::uint8_t song_length = 1;
  std::uint8_t restart_position = 127;
  std::array<std::uint8_t, 128> orders{};
  std::vector<std::array<FixtureCell, 256>> patterns{1};
  std::string signature = "M.K.";
  bool fifteen_samples = false;

  FixtureCell& cell(std::size_t pattern, std::size_t row, std::size_t channel) {
    if (patterns.size() <= pattern) patterns.resize(pattern + 1);
    return patterns[pattern][row * 4 + channel];
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> f;
    const auto put16 = [&](std::uint16_t v) {
      f.push_back(std::uint8_t(v >> 8));
      f.push_back(std::uint8_t(v));
    };
    f.resize(20, 'T');
    const std::size_t records = fifteen_samples ? 15 : 31;
    for (std::size_t i = 0; i < records; ++i) {
      const FixtureSample& s = samples[i];
      f.resize(f.size() + 22, 0);
      put16(s.length_words != 0 ? s.length_words : std::uint16_t(s.data.size() / 2));
      f.push_back(0);
      f.push_back(s.volume);
      put16(s.loop_start_words);
      put16(s.loop_length_words);
    }
    f.push_back(song_length);
    f.push_back(restart_position);
    f.insert(f.end(), orders.begin(), orders.end());
    if (!fifteen_samples) f.insert(f.end(), signature.begin(), signature.end());
    // Every played pattern is in the file, empty unless set.
    std::size_t count = patterns.size();
    for (std::size_t i = 0; i < std::min<std::size_t>(song_length, 128); ++i)
      count = std::max<std::size_t>(count, orders[i] + 1u);
    std::vector<std::array<FixtureCell, 256>> all = patterns;
    all.resize(count);
    for (const auto& pattern : all) {
      for (const FixtureCell& c : pattern) {
        f.push_back(std::uint8_t((c.sample & 0xF0) | (c.period >> 8)));
        f.push_back(std::uint8_t(c.period));
        f.push_back(std::uint8_t((c.sample & 0x0F) << 4 | (c.effect & 0x0F)));
        f.push_back(c.param);
      }
    }
    for (std::size_t i = 0; i < records; ++i)
      for (std::int8_t b : samples[i].data) f.push_back(std::uint8_t(b));
    return f;
  }
};

// A fresh directory for module files, removed at the end.
struct TempDirectory {
  std::filesystem::path path;
  TempDirectory() {
    static int count = 0;
    path = std::filesystem::temp_directory_path() /
           ("dravel_player_" + std::to_string(::getpid()) + "_" + std::to_string(count++));
    std::filesystem::create_directories(path);
  }
  ~TempDirectory() { std::filesystem::remove_all(path); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       std::streamsize(bytes.size()));
  }
};

// A virtual PC with the player data in the program's memory, its volume tables
// built and its handlers installed, as at the start of the show.
struct PlayerRig {
  TempDirectory files;
  TestHost host;
  std::unique_ptr<Machine> pc;
  PlayerData* player = nullptr;
  FarPointer name{};

  explicit PlayerRig(MachineConfig config = {}) {
    config.data_directory = files.path;
    pc = std::make_unique<Machine>(config, host);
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
