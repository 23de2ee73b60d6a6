#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "player/player_data.hpp"

namespace dravel {

// The sound outputs of the device menu.
enum class SoundOutput { lpt1, lpt2, sound_blaster, speaker };

std::optional<SoundOutput> sound_output_named(std::string_view name);

// A virtual PC that plays one module file through the player, headless: the
// module's directory is the DOS data directory, the player data lies in the
// program's memory block, and playback runs off the timer interrupt, all as in the
// show.
class ModulePlayback {
 public:
  ModulePlayback(const std::filesystem::path& module_file, SoundOutput output, std::uint8_t rate_khz);
  ModulePlayback(const ModulePlayback&) = delete;
  ModulePlayback& operator=(const ModulePlayback&) = delete;

  // load_module's result.
  std::uint16_t load();
  // Turns the audio path on and starts playback; false when no Sound Blaster answers.
  bool start();
  // Lets `duration` of virtual time pass and appends what was heard.
  void play(Ticks duration, std::vector<std::int16_t>& pcm);
  // Order position and row as one number that only grows until the song restarts.
  std::uint32_t song_position() const;

  Machine& machine() { return machine_; }
  const PlayerData& player() const { return player_; }
  PlayerData& player() { return player_; }

 private:
  // A front end with nothing to show: no frames, no keys, no text.
  class SilentHost : public Host {
   public:
    bool wants_frame(std::uint64_t) override { return false; }
    void present_frame(std::uint64_t, const Frame&) override {}
    void retrace(std::uint64_t, Machine&) override {}
    std::optional<KeyStroke> wait_key(Machine&) override { return std::nullopt; }
    void text_output(std::uint8_t) override {}
    void mode_set(std::uint8_t) override {}
  };

  SilentHost host_;
  Machine machine_;
  PlayerData& player_;
  FarPointer file_name_;
  Ticks recorded_until_ = 0;  // the sound handed out so far ends here
};

}  // namespace dravel
