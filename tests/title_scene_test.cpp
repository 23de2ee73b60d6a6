#include "show/title_scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runs/pc_keys.hpp"
#include "show/show_texts.hpp"
#include "show_fixture.hpp"

namespace dravel {
namespace {

using testing::ShowMachine;

constexpr std::uint16_t title_position = 80 * 320;  // row 80, column 0
constexpr std::size_t title_length = 39;

std::string title_line(unsigned k) { return texts::title_lines[k]; }

class TitleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { m.show_fixture_picture(); }

  // The line on rows 80 to 93, read from its top and bottom glyph rows and from its
  // shadow one row up and one pixel left: all three must show the same line, with
  // nothing of the line before it left over.
  std::string line_shown() {
    const std::string top = testing::text_at(m.pc, title_position, title_length);
    const std::string bottom = testing::text_at(m.pc, title_position + 13 * 320, title_length);
    const std::string shadow = testing::text_at(m.pc, title_position - 321, title_length, 8);
    return top == bottom && top == shadow ? top : "top [" + top + "] bottom [" + bottom + "] shadow [" + shadow + "]";
  }

  ShowMachine m;
};

// The title scene gets 13 notes, 100 ms apart, and never a 14th; Esc comes during
// the fade, where nobody looks at the keyboard.
TEST_F(TitleSceneTest, EachNoteBringsTheNextLineAndTheFadeNeedsNoFourteenth) {
  unsigned notes = 0;
  std::uint64_t last_note_frame = 0;
  std::vector<std::string> lines_shown;         // 50 ms after the start and after each note
  m.script_timer(1193, [&](std::uint64_t ms) {  // 1 kHz
    if (ms % 100 == 50 && lines_shown.size() <= notes) lines_shown.push_back(line_shown());
    if (ms % 100 == 0 && notes < 13) {
      ++m.player.NoteCounter;
      ++notes;
      last_note_frame = m.frame();
    }
  });
  press_esc_at_frame(m.pc, m.frame() + 120);

  EXPECT_FALSE(title_scene(m.pc, m.show, m.player));

  EXPECT_EQ(notes, 13u);
  ASSERT_EQ(lines_shown.size(), 14u);
  for (unsigned k = 0; k < 14; ++k) EXPECT_EQ(lines_shown[k], title_line(k)) << "line " << k + 1;
  EXPECT_EQ(line_shown(), title_line(13)) << "the fourteenth line stays up through the fade";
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
  press_esc_at_frame(m.pc, m.frame() + 5);

  EXPECT_TRUE(title_scene(m.pc, m.show, m.player));

  EXPECT_EQ(line_shown(), title_line(0));
  EXPECT_EQ(m.dac(8), (Vga::DacEntry{10, 10, 10}));
  EXPECT_EQ(m.dac(255), testing::fixture_colour(255));
  EXPECT_LE(m.frame(), 7u);
}

}  // namespace
}  // namespace dravel
