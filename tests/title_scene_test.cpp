#include "show/title_scene.hpp"

#include <gtest/gtest.h>

#include "show_fixture.hpp"

namespace dravel {
namespace {

using testing::ShowMachine;

constexpr unsigned title_row = 80;

class TitleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.show_fixture_picture();
    // Line k starts with the letter 'A' + k, so the screen tells which line is up.
    for (unsigned k = 0; k < 14; ++k) m.show.TitleLines[40 * k] = std::uint8_t('A' + k);
  }

  std::uint8_t character_shown() { return testing::character_at(m.pc, 320 * title_row); }

  ShowMachine m;
};

// The title scene gets 13 notes, 20 ms apart, and never a 14th; Esc comes during
// the fade, where nobody looks at the keyboard.
TEST_F(TitleSceneTest, ThirteenNotesBringTheLastLineAndTheFadeNeedsNoFourteenth) {
  unsigned notes = 0;
  std::uint64_t last_note_frame = 0;
  m.script_timer(1193, [&](std::uint64_t tick) {  // 1 kHz
    if (tick % 20 == 0 && notes < 13) {
      ++m.player.NoteCounter;
      ++notes;
      last_note_frame = m.frame();
    }
  });
  m.pc.schedule_esc(m.frame() + 120);

  EXPECT_FALSE(title_scene(m.pc, m.show, m.player));

  EXPECT_EQ(notes, 13u);
  EXPECT_EQ(character_shown(), 'A' + 13) << "the fourteenth line stays up through the fade";
  EXPECT_GE(m.frame(), last_note_frame + 300) << "the whole fade ran";
  for (unsigned entry = 1; entry < 256; ++entry) EXPECT_EQ(m.dac(entry), Vga::DacEntry{}) << entry;
}

// Each note comes with a second one 300 us later, while the band under the line is
// being restored (1.2 ms): the reset after the restore wipes it.
TEST_F(TitleSceneTest, ANoteCountedDuringTheRestoreIsLost) {
  unsigned pairs = 0;
  unsigned counted_during_restore = 0;
  std::uint64_t first_note_tick = 0;
  m.script_timer(119, [&](std::uint64_t tick) {  // 10 kHz
    if (pairs == 13) return;
    if (tick % 200 == 0) {
      ++m.player.NoteCounter;
      first_note_tick = tick;
    }
    if (first_note_tick != 0 && tick == first_note_tick + 3) {
      counted_during_restore += m.player.NoteCounter == 1;  // seen, not yet reset
      ++m.player.NoteCounter;
      ++pairs;
    }
  });

  EXPECT_FALSE(title_scene(m.pc, m.show, m.player));

  EXPECT_EQ(pairs, 13u) << "one line per pair of notes";
  EXPECT_EQ(counted_during_restore, 13u);
  EXPECT_EQ(m.player.NoteCounter, 0);
}

TEST_F(TitleSceneTest, EscEndsTheSceneWithTheLineUpAndNoFade) {
  m.script_timer(1193, [](std::uint64_t) {});
  m.pc.schedule_esc(m.frame() + 5);

  EXPECT_TRUE(title_scene(m.pc, m.show, m.player));

  EXPECT_EQ(character_shown(), 'A');
  EXPECT_EQ(m.dac(8), (Vga::DacEntry{10, 10, 10}));
  EXPECT_EQ(m.dac(255), testing::fixture_colour(255));
  EXPECT_LE(m.frame(), 7u);
}

}  // namespace
}  // namespace dravel
