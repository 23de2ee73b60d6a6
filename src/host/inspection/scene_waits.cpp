#include "host/inspection/scene_waits.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "host/runs/scene_log.hpp"
#include "player/player_data.hpp"
#include "show/phone_scene.hpp"
#include "show/planar_scenes.hpp"
#include "show/title_scene.hpp"

namespace dravel {
namespace {

std::string number(unsigned value) { return std::to_string(value); }

}  // namespace

std::string scene_wait(std::size_t scene, std::size_t scenes_begun, const PlayerData& player) {
  const unsigned count = player.NoteCounter;
  if (scenes_begun == 0) return "the program sets up: the dialogue, then the data files";
  switch (scene) {
    case 0:
      // The scene sets the count back to 0 in the frame it reaches 1, so it reads 0
      // all the while lines come and go.
      return "each note counted brings the next title line (the count reaches " + number(title_next_line_count) +
             " and the scene sets it back to 0: now " + number(count) +
             "); after the last line, the fade of 302 frames";
    case 1: return "the scroller ends when the note count is " + number(scroller_end_count) + ": now " + number(count);
    case 2:
      return "once shown, the list stays until the note count's low byte is " + number(phone_list_end_count) +
             ": now " + number(count & 0xFF) + " (the reveal and the fade take 120 frames each)";
    case 3:
      return "the credits end when the note count is " + number(credits_end_count) + " and channel " +
             number(credits_end_channel) + "'s level is 0: now " + number(count) + " and " +
             number(player.channels[credits_end_channel].volume);
    default: return "the show is over";
  }
}

std::string scene_title(const std::vector<std::uint64_t>& starts) {
  if (starts.empty()) return "before the first scene";
  const std::size_t scene = starts.size() - 1;
  std::string title;
  if (scene < scene_names.size()) {
    title.append(scene_names[scene]).append(" (scene ").append(std::to_string(scene + 1));
    title.append(" of ").append(std::to_string(scene_names.size())).append(", ");
  } else {
    title.append("a mode set after the last scene (");
  }
  return title.append("from frame ").append(std::to_string(starts.back())).append(")");
}

std::string longest_scene_wait() {
  PlayerData widest{};
  widest.NoteCounter = 0xFFFF;
  for (ChannelState& channel : widest.channels) channel.volume = 0xFFFF;
  std::string longest = scene_wait(0, 0, widest);
  for (std::size_t scene = 0; scene <= scene_names.size(); ++scene) {
    std::string text = scene_wait(scene, scene + 1, widest);
    if (text.size() > longest.size()) longest = std::move(text);
  }
  return longest;
}

}  // namespace dravel
