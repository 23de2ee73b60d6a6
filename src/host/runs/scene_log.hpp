#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// The show's four scenes in the order they run.
inline constexpr std::array<std::string_view, 4> scene_names = {"title", "scroller", "phone list", "credits"};

// When the show's scenes began, read from its mode sets: a scene begins with each
// graphics mode set, except that mode 0x13 right after 0x12 is the second half of
// setting up the planar mode (0x12 clears all four planes first).
class SceneLog {
 public:
  void mode_set(std::uint8_t mode, std::uint64_t frame_number);

  const std::vector<std::uint64_t>& scene_starts() const { return scene_starts_; }
  // One line: the frames the run took and when each scene began.
  std::string summary(std::uint64_t total_frames) const;

 private:
  std::vector<std::uint64_t> scene_starts_;
  std::uint8_t last_mode_ = 0x03;
};

}  // namespace dravel
