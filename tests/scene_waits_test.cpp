#include "host/inspection/scene_waits.hpp"

#include <gtest/gtest.h>

#include "player/player_data.hpp"

namespace dravel {
namespace {

TEST(SceneWaits, EachSceneWithItsNumbers) {
  PlayerData player;
  player.NoteCounter = 0x0117;  // the phone list compares the low byte only
  player.channels[2].volume = 9;
  const struct {
    std::size_t scene, begun;
    const char* text;
  } cases[] = {
      {0, 0, "the program sets up: the dialogue, then the data files"},
      {0, 1,
       "each note counted brings the next title line (the count reaches 1 and the scene sets it back to 0: now 279); "
       "after the last line, the fade of 302 frames"},
      {1, 2, "the scroller ends when the note count is 34: now 279"},
      {2, 3,
       "once shown, the list stays until the note count's low byte is 8: now 23 (the reveal and the fade take 120 "
       "frames each)"},
      {3, 4, "the credits end when the note count is 12 and channel 2's level is 0: now 279 and 9"},
      {4, 5, "the show is over"},
  };
  for (const auto& c : cases) EXPECT_EQ(scene_wait(c.scene, c.begun, player), c.text);
}

TEST(SceneWaits, TheSceneNowRunning) {
  EXPECT_EQ(scene_title({}), "before the first scene");
  EXPECT_EQ(scene_title({0, 2026}), "scroller (scene 2 of 4, from frame 2026)");
  EXPECT_EQ(scene_title({0, 2026, 9808, 10785, 11500}), "a mode set after the last scene (from frame 11500)");
}

}  // namespace
}  // namespace dravel
