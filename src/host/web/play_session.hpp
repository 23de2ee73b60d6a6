#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/runs/module_playback.hpp"

namespace dravel {

// dravel-play for the page: loads a module file through the player on a virtual
// PC, tells what the loader made of it and renders the song once through.
class PlaySession {
 public:
  PlaySession(const std::filesystem::path& module_file, SoundOutput output, std::uint8_t rate_khz);

  // load_module's result, and the page's words for it (empty when it loaded).
  std::uint16_t load_status() const { return load_status_; }
  std::string load_error() const;
  // What the loader made of the module, as JSON: the song's name, orders, patterns
  // and restart position, and each sample that holds sound with its number, name,
  // length, loop and volume (`dravel-play --info` gives the same numbers).
  std::string info_json() const;
  // The song until it first goes back to an earlier row (at most 20 minutes), at
  // 48 kHz; false when no Sound Blaster answered.
  bool render(std::vector<std::int16_t>& pcm);

 private:
  std::string file_name_;
  ModulePlayback playback_;
  std::uint16_t load_status_;
};

}  // namespace dravel
