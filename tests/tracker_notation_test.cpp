#include "host/inspection/tracker_notation.hpp"

#include <gtest/gtest.h>

#include <array>

#include "player/player_data.hpp"

namespace dravel {
namespace {

TEST(TrackerNotation, NoteNames) {
  const struct {
    std::uint8_t note;
    const char* name;
  } cases[] = {{0, "---"}, {1, "C-1"}, {2, "C#1"}, {12, "B-1"}, {13, "C-2"}, {25, "C-3"}, {35, "A#3"}, {36, "---"}};
  for (const auto& c : cases) EXPECT_EQ(note_name(c.note), c.name) << int(c.note);
}

// Cells as the loader converts them: note, effect << 4, parameter, sample x 2.
TEST(TrackerNotation, Cells) {
  const struct {
    std::array<std::uint8_t, 4> cell;
    const char* text;
  } cases[] = {
      {{0, 0, 0, 0}, "--- .. ..."},         {{13, 0xC0, 0x20, 2}, "C-2 01 C20"}, {{0, 0xF0, 0x06, 0}, "--- .. F06"},
      {{35, 0x00, 0x00, 62}, "A#3 1F ..."}, {{0, 0x00, 0x37, 0}, "--- .. 037"},  // an arpeggio keeps its parameter
  };
  for (const auto& c : cases) EXPECT_EQ(tracker_cell(c.cell.data()), c.text);
}

TEST(TrackerNotation, NoteFromTheStepTable) {
  std::array<std::uint16_t, 36> steps{};
  for (std::size_t note = 1; note < steps.size(); ++note)
    steps[note] = std::uint16_t(note_frequency_table[note] * 8 / 25);
  EXPECT_EQ(note_for_step(steps.data(), steps.size(), steps[13]), 13);
  EXPECT_EQ(note_for_step(steps.data(), steps.size(), 0), 0) << "a channel that never started a note";
  EXPECT_EQ(note_for_step(steps.data(), steps.size(), 1), 0) << "a step no note has";
}

}  // namespace
}  // namespace dravel
