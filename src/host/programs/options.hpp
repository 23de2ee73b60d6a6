#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/capture_files.hpp"
#include "platform/host.hpp"

namespace dravel {

// How long a headless run may go on, in seconds of virtual time, unless
// --max-seconds says otherwise: the show takes under three minutes.
inline constexpr std::uint32_t default_max_seconds = 3600;

// The `dravel` program's options: they configure the virtual PC and its front
// ends; the demo itself reads no command line.
struct Options {
  std::vector<KeyStroke> keys;                          // typed first, in order
  std::optional<std::filesystem::path> data_directory;  // the emulated current directory
  std::uint16_t lpt1_port = 0x378;                      // 0: no port
  std::uint16_t lpt2_port = 0x278;
  std::uint16_t sound_blaster_base = 0x220;  // 0: no card
  std::uint16_t memory_kib = 640;
  bool headless = false;
  std::optional<std::uint64_t> esc_at_frame;
  CaptureFiles capture;  // --snap, --beam, --wav, --record
  std::optional<std::filesystem::path> trace_file;
  std::optional<std::uint64_t> seek_frame;   // the window starts there
  std::optional<std::uint32_t> max_seconds;  // headless: how long the run may go on
  bool integer_scale = false;
  bool fullscreen = false;
};

struct CommandLine {
  enum class Action { run, help, version, error };
  Action action = Action::run;
  Options options;
  std::string error;  // one line, for Action::error
};

// `arguments` without the program name.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

std::string help_text();
std::string version_text();

}  // namespace dravel
