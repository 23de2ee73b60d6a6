#include "host/programs/module_info.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "host/terminal/cp437.hpp"
#include "player/player_data.hpp"

namespace dravel {
namespace {

// Where the names lie in the module's header: the song's 20 bytes, then the 31
// sample records of 30 bytes, each opening with its 22-byte name.
constexpr std::size_t song_name_bytes = 20;
constexpr std::size_t sample_record_bytes = 30;
constexpr std::size_t sample_name_bytes = 22;
constexpr std::size_t order_entries = 128;

std::string decoded_name(std::span<const std::uint8_t> bytes) {
  std::string name;
  for (std::uint8_t byte : bytes) {
    if (byte == 0) break;
    append_cp437_as_utf8(byte, name);
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::string song_name(const PlayerData& player) {
  return decoded_name(std::span(player.module_header).first(song_name_bytes));
}

std::string sample_name_text(const PlayerData& player, std::size_t entry) {
  return decoded_name(
      std::span(player.module_header).subspan(song_name_bytes + entry * sample_record_bytes, sample_name_bytes));
}

// Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
std::size_t characters(const std::string& text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; });
}

std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, characters(text)), ' ');
}

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string minutes_and_seconds(Ticks length) {
  const Ticks seconds = (length + ticks_per_second / 2) / ticks_per_second;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

std::string counted(unsigned count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::size_t orders_played(const PlayerData& player) {
  return std::min<std::size_t>(player.module_header[header_song_length], order_entries);
}

}  // namespace

std::string module_info_text(const PlayerData& player, std::optional<Ticks> once_through) {
  const std::string name = song_name(player);
  const std::string length =
      counted(player.module_header[header_song_length], "position") + " of " +
      counted(player.pattern_count, "pattern") + ", " +
      (once_through ? minutes_and_seconds(*once_through) + " once through" : "plays on without going back");
  std::string text = (name.empty() ? "(no name)" : name) + ": " + length + "\n";

  const SampleTable& s = player.samples;
  std::vector<std::size_t> sounding;
  std::size_t name_width = characters("Sample");
  for (std::size_t i = 0; i < s.length.size(); ++i) {
    if (s.length[i] == 0) continue;
    sounding.push_back(i);
    name_width = std::max(name_width, characters(sample_name_text(player, i)));
  }
  if (sounding.empty()) return text + "No sample holds sound.\n";

  text += "\n #  " + padded("Sample", name_width) + "  Bytes  Volume  Loop\n";
  for (std::size_t i : sounding) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "  %5u  %6u", unsigned(s.length[i]), unsigned(s.default_volume[i]));
    char number[8];
    std::snprintf(number, sizeof number, "%2zu  ", i + 1);
    std::string row = number + padded(sample_name_text(player, i), name_width) + numbers;
    // A sample that does not loop holds its last byte: its loop is empty.
    if (s.loop_start[i] < s.loop_end[i])
      row += "  " + std::to_string(s.loop_start[i]) + " to " + std::to_string(s.loop_end[i]);
    text += row + "\n";
  }
  return text;
}

std::string module_info_json(const PlayerData& player) {
  std::string json = "{\"name\":" + json_string(song_name(player)) +
                     ",\"song_length\":" + std::to_string(player.module_header[header_song_length]) +
                     ",\"restart_position\":" + std::to_string(player.module_header[header_restart_position]) +
                     ",\"pattern_count\":" + std::to_string(player.pattern_count) + ",\"orders\":[";
  for (std::size_t i = 0; i < orders_played(player); ++i)
    json += (i ? "," : "") + std::to_string(player.module_header[header_order_table + i]);
  json += "],\"samples\":[";
  const SampleTable& s = player.samples;
  for (std::size_t i = 0; i < s.length.size(); ++i) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, ",\"length\":%u,\"loop_start\":%u,\"loop_end\":%u,\"volume\":%u}",
                  unsigned(s.length[i]), unsigned(s.loop_start[i]), unsigned(s.loop_end[i]),
                  unsigned(s.default_volume[i]));
    json += (i ? ",{\"number\":" : "{\"number\":") + std::to_string(i + 1) +
            ",\"name\":" + json_string(sample_name_text(player, i)) + numbers;
  }
  return json + "]}\n";
}

}  // namespace dravel
