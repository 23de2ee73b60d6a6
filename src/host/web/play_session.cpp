#include "host/web/play_session.hpp"

#include <cstdio>

#include "player/module_loader.hpp"

namespace dravel {
namespace {

constexpr std::uint32_t longest_song_seconds = 20 * 60;
constexpr Ticks chunk_ticks = ticks_per_second / 50;

}  // namespace

PlaySession::PlaySession(const std::filesystem::path& module_file, SoundOutput output, std::uint8_t rate_khz)
    : file_name_(module_file.filename().string()),
      playback_(module_file, output, rate_khz),
      load_status_(playback_.load()) {}

std::string PlaySession::load_error() const {
  switch (load_status_) {
    case 0: return {};
    case module_not_found: return "cannot open " + file_name_;
    default: return file_name_ + " is damaged or not a module this player can take";
  }
}

std::string PlaySession::info() const {
  const PlayerData& player = playback_.player();
  std::string text;
  char line[96];
  std::snprintf(line, sizeof line, "song_length %u\nrestart_position %u\npattern_count %u\n",
                unsigned(player.module_header[header_song_length]),
                unsigned(player.module_header[header_restart_position]), unsigned(player.pattern_count));
  text += line;
  const SampleTable& s = player.samples;
  for (std::size_t i = 0; i < s.length.size(); ++i) {
    std::snprintf(line, sizeof line, "sample %zu length %u loop_start %u loop_end %u volume %u\n", i + 1,
                  unsigned(s.length[i]), unsigned(s.loop_start[i]), unsigned(s.loop_end[i]),
                  unsigned(s.default_volume[i]));
    text += line;
  }
  return text;
}

bool PlaySession::render(std::vector<std::int16_t>& pcm) {
  if (!playback_.start()) return false;
  std::uint32_t position = playback_.song_position();
  for (Ticks played = 0; played < Ticks{longest_song_seconds} * ticks_per_second; played += chunk_ticks) {
    playback_.play(chunk_ticks, pcm);
    const std::uint32_t now = playback_.song_position();
    if (now < position) break;
    position = now;
  }
  return true;
}

}  // namespace dravel
