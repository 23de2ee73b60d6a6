#include "host/runs/scene_log.hpp"

#include <array>
#include <cstdio>

#include "platform/virtual_time.hpp"

namespace dravel {
namespace {

std::string seconds(std::uint64_t frames) {
  // frames * 359,200 dots / 25,175,000 dots a second, to a hundredth.
  std::uint64_t hundredths = frames * 359'200 * 100 / 25'175'000;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02llu s", static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned long long>(hundredths % 100));
  return text;
}

}  // namespace

static_assert(dots_per_line * lines_per_frame == 359'200);

void SceneLog::mode_set(std::uint8_t mode, std::uint64_t frame_number) {
  bool planar_second_half = mode == 0x13 && last_mode_ == 0x12;
  if (mode != 0x03 && !planar_second_half) scene_starts_.push_back(frame_number);
  last_mode_ = mode;
}

std::string SceneLog::summary(std::uint64_t total_frames) const {
  std::string line = "dravel: the run took " + std::to_string(total_frames) + " frames (" + seconds(total_frames) + ")";
  if (scene_starts_.empty()) return line + "; no scene began";
  line += "; scenes began at frame ";
  for (std::size_t i = 0; i < scene_starts_.size(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(scene_starts_[i]);
    if (i < scene_names.size()) line += " (" + std::string(scene_names[i]) + ", " + seconds(scene_starts_[i]) + ")";
  }
  return line;
}

}  // namespace dravel
