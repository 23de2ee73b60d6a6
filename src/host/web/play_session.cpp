#include "host/web/play_session.hpp"

#include <cstdio>
#include <span>

#include "host/terminal/cp437.hpp"
#include "player/module_loader.hpp"

namespace dravel {
namespace {

constexpr std::uint32_t longest_song_seconds = 20 * 60;
constexpr Ticks chunk_ticks = ticks_per_second / 50;

// Where the names lie in a module's header: the song's 20 bytes, then 31 sample
// records of 30 bytes, each opening with its 22-byte name.
constexpr std::size_t song_name_bytes = 20;
constexpr std::size_t sample_record_bytes = 30;
constexpr std::size_t sample_name_bytes = 22;

// A name from the header as a JSON string: code page 437 up to the first 0 byte,
// trailing blanks left out.
std::string json_name(std::span<const std::uint8_t> bytes) {
  std::string name;
  for (std::uint8_t byte : bytes) {
    if (byte == 0) break;
    if (byte == '"' || byte == '\\') name += '\\';
    append_cp437_as_utf8(byte, name);
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return '"' + name + '"';
}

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

std::string PlaySession::info_json() const {
  const PlayerData& player = playback_.player();
  const std::span<const std::uint8_t> header(player.module_header);
  std::string json = "{\"name\":" + json_name(header.first(song_name_bytes)) +
                     ",\"orders\":" + std::to_string(player.module_header[header_song_length]) +
                     ",\"patterns\":" + std::to_string(player.pattern_count) +
                     ",\"restart\":" + std::to_string(player.module_header[header_restart_position]) + ",\"samples\":[";
  const SampleTable& s = player.samples;
  const char* separator = "";
  for (std::size_t i = 0; i < s.length.size(); ++i) {
    if (s.length[i] == 0) continue;
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, ",\"length\":%u,\"loop_start\":%u,\"loop_end\":%u,\"volume\":%u}",
                  unsigned(s.length[i]), unsigned(s.loop_start[i]), unsigned(s.loop_end[i]),
                  unsigned(s.default_volume[i]));
    const auto name = header.subspan(song_name_bytes + i * sample_record_bytes, sample_name_bytes);
    json += separator + ("{\"number\":" + std::to_string(i + 1) + ",\"name\":" + json_name(name)) + numbers;
    separator = ",";
  }
  return json + "]}";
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
