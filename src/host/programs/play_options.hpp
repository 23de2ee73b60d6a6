#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/runs/module_playback.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// The `dravel-play` program's options.
struct PlayOptions {
  std::string file;
  SoundOutput output = SoundOutput::sound_blaster;
  std::uint8_t rate_khz = 0;    // kHz; 0 until parsed, then the given or the device's default
  std::string wav;              // empty: play live (unless only --info is asked for)
  std::optional<Ticks> length;  // empty: the song once through
  bool info = false;
  bool json = false;  // --info as JSON
};

struct PlayCommandLine {
  enum class Action { run, help, version, error };
  Action action = Action::run;
  PlayOptions options;
  std::string error;  // one line, for Action::error
};

// `arguments` without the program name.
PlayCommandLine parse_play_command_line(std::span<const std::string_view> arguments);

// A decimal number of seconds ("30", "174.58688", ".5") in ticks, rounded to the
// nearest exactly, whatever the number of decimals; nothing when the text is not
// such a number or says more than a day.
std::optional<Ticks> parse_seconds(std::string_view text);

std::string play_help_text();
std::string play_version_text();

}  // namespace dravel
