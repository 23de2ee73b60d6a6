#include "host/runs/scene_log.hpp"

#include <gtest/gtest.h>

namespace dravel {
namespace {

// The show's mode sets: power-on text mode, the picture (0x13), the planar mode
// (0x12 then 0x13), the picture again, the planar mode again, text mode at the end.
TEST(SceneLog, ScenesFromModeSets) {
  SceneLog log;
  const std::pair<std::uint8_t, std::uint64_t> sets[] = {
      {0x03, 0}, {0x13, 12}, {0x12, 2026}, {0x13, 2026}, {0x13, 9808}, {0x12, 10785}, {0x13, 10785}, {0x03, 11590},
  };
  for (auto [mode, frame] : sets) log.mode_set(mode, frame);
  EXPECT_EQ(log.scene_starts(), (std::vector<std::uint64_t>{12, 2026, 9808, 10785}));
  EXPECT_EQ(log.summary(11590),
            "dravel: the run took 11590 frames (165.36 s); scenes began at frame 12 (title, 0.17 s), "
            "2026 (scroller, 28.90 s), 9808 (phone list, 139.94 s), 10785 (credits, 153.88 s)");
}

TEST(SceneLog, NoScene) {
  SceneLog log;
  log.mode_set(0x03, 0);
  EXPECT_EQ(log.summary(0), "dravel: the run took 0 frames (0.00 s); no scene began");
}

}  // namespace
}  // namespace dravel
