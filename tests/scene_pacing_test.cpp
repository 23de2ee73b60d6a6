// Every scene waits for an exact value of the note counter: the value moves it on,
// a count that jumps past the value leaves it waiting until Esc.

#include <gtest/gtest.h>

#include <string>

#include "host/runs/pc_keys.hpp"
#include "show/phone_scene.hpp"
#include "show/planar_scenes.hpp"
#include "show/title_scene.hpp"
#include "show_fixture.hpp"

namespace dravel {
namespace {

using testing::ShowMachine;

enum class Scene { title, scroller, phone_list, credits };

struct PacingCase {
  const char* name;
  Scene scene;
  std::uint16_t count_before;  // from 200 ms into the scene
  std::uint16_t count_after;   // from 2,500 ms on, after the phone list's reveal
  bool moves_on;
};

constexpr std::uint64_t esc_frame = 600;

// What each scene does once its wait is over: the title's fade, the phone list's
// hide and dimming, the credits' fade (which also follows Esc).
std::uint64_t frames_after_wait(Scene scene) {
  switch (scene) {
    case Scene::title: return 239 + 63;
    case Scene::scroller: return 0;
    case Scene::phone_list: return 120 + 63;
    case Scene::credits: return 60;
  }
  return 0;
}

// True when Esc ended the scene; the credits scene does not tell.
bool run_scene(ShowMachine& m, Scene scene) {
  switch (scene) {
    case Scene::title: return title_scene(m.pc, m.show, m.player);
    case Scene::scroller: return scroller_scene(m.pc, m.show, m.player);
    case Scene::phone_list: return phone_scene(m.pc, m.show, m.player);
    case Scene::credits: credits_scene(m.pc, m.show, m.player); return false;
  }
  return false;
}

class ScenePacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(ScenePacingTest, MovesOnAtTheExactCountOnly) {
  const PacingCase& c = GetParam();
  ShowMachine m;
  m.show_fixture_picture();
  m.show.TitleLines[80] = 1;  // two title lines: the first count ends the list
  std::uint64_t count_frame = 0;
  m.script_timer(1193, [&](std::uint64_t ms) {  // 1 kHz
    if (ms == 200) m.player.NoteCounter = c.count_before;
    if (ms == 2500) {
      m.player.NoteCounter = c.count_after;
      count_frame = m.frame();
    }
  });
  press_esc_at_frame(m.pc, esc_frame);

  const bool esc = run_scene(m, c.scene);

  const bool credits = c.scene == Scene::credits;
  EXPECT_EQ(esc, !c.moves_on && !credits);
  const std::uint64_t end =
      c.moves_on ? count_frame + frames_after_wait(c.scene) : esc_frame + (credits ? frames_after_wait(c.scene) : 0);
  EXPECT_NEAR(double(m.frame()), double(end), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScenePacingTest,
                         ::testing::Values(PacingCase{"title_at_one", Scene::title, 0, 1, true},
                                           PacingCase{"title_past_one", Scene::title, 0, 2, false},
                                           PacingCase{"scroller_at_34", Scene::scroller, 33, 34, true},
                                           PacingCase{"scroller_past_34", Scene::scroller, 33, 35, false},
                                           PacingCase{"phone_list_at_8", Scene::phone_list, 7, 8, true},
                                           PacingCase{"phone_list_past_8", Scene::phone_list, 7, 9, false},
                                           PacingCase{"credits_at_12", Scene::credits, 11, 12, true},
                                           PacingCase{"credits_past_12", Scene::credits, 11, 13, false}),
                         [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravel
