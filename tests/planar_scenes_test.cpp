#include "show/planar_scenes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "host/runs/pc_keys.hpp"
#include "show/show_texts.hpp"
#include "show_fixture.hpp"

namespace dravel {
namespace {

using testing::ShowMachine;

constexpr std::uint16_t one_khz = 1193;  // the scripted timer's divisor: one tick a millisecond

std::uint64_t frame_of_ms(std::uint64_t ms) { return ms * 70086 / 1000000; }

TEST(TakeLevelTest, ReturnsTheLevelAndCountsItDownToZero) {
  struct Case {
    std::uint16_t stored, returned, left;
  };
  for (Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{64, 64, 63}}) {
    PlayerData player;
    player.channels[3].volume = c.stored;
    EXPECT_EQ(take_level(player, 3), c.returned);
    EXPECT_EQ(player.channels[3].volume, c.left);
    EXPECT_EQ(player.channels[2].volume, 0);
  }
}

class ScrollerSceneTest : public ::testing::Test {
 protected:
  // The colour of an upright bar's cell `cell` (1 to 63) for `channel`.
  std::uint8_t bar_cell(unsigned channel, unsigned cell) {
    return m.pc.vga.plane_byte(0, std::uint16_t(8006 + 20 * channel + 80 * (63 - cell)));
  }
  ShowMachine m;
};

TEST_F(ScrollerSceneTest, EndsOnTheFrameThatSeesThirtyFour) {
  m.player.NoteCounter = 33;  // counted on from the title scene
  Ticks note_time = 0;
  m.script_timer(one_khz, [&](std::uint64_t ms) {
    if (ms == 500) {
      ++m.player.NoteCounter;
      note_time = m.pc.now();
    }
  });
  unsigned retraces = 0;
  m.host.on_retrace = [&](std::uint64_t, Machine&) { ++retraces; };

  EXPECT_FALSE(scroller_scene(m.pc, m.show, m.player));

  ASSERT_NE(note_time, 0u);
  EXPECT_LT(m.pc.now() - note_time, ticks_per_frame) << "seen by the next frame's test";
  const unsigned frames_drawn = m.show.scroller.write_position - 16079u;  // a column a frame
  EXPECT_EQ(frames_drawn, retraces + 1) << "the frame that saw 34 was drawn and ended before its retrace";
}

TEST_F(ScrollerSceneTest, RunsOnUntilEscWhenThirtyFourWasPassedBeforeItBegan) {
  m.player.NoteCounter = 35;
  m.script_timer(one_khz, [&](std::uint64_t ms) {
    if (ms % 20 == 0 && m.player.NoteCounter < 200) ++m.player.NoteCounter;
  });
  const std::uint64_t esc_frame = m.frame() + 100;
  press_esc_at_frame(m.pc, esc_frame);

  EXPECT_TRUE(scroller_scene(m.pc, m.show, m.player));

  EXPECT_EQ(m.frame(), esc_frame);
}

// A note at level 64 on channel 2, set by the interrupt: the bar shows 64 on the
// frame that first sees it and sinks one step a frame; a channel at 0 stays at 0.
TEST_F(ScrollerSceneTest, BarsShowTheLevelReadAndSinkOneStepAFrame) {
  std::uint64_t note_frame = 0;
  m.script_timer(one_khz, [&](std::uint64_t ms) {
    if (ms == 200) {
      m.player.channels[2].volume = 64;
      note_frame = m.frame();
    }
  });
  std::uint64_t frames_after_note = 0;
  m.host.on_retrace = [&](std::uint64_t, Machine& pc) {
    if (note_frame == 0) return;
    if (++frames_after_note == 10) pc.press_key({0x01, 0x1B}, pc.now());  // Esc
  };

  EXPECT_TRUE(scroller_scene(m.pc, m.show, m.player));

  // Nine frames drew the bars after the note, the tenth's retrace brought Esc:
  // levels 64 down to 56 were shown.
  EXPECT_EQ(m.player.channels[2].volume, 55);
  EXPECT_EQ(bar_cell(2, 56), 57);
  EXPECT_EQ(bar_cell(2, 57), 0);
  for (unsigned channel : {0u, 1u, 3u}) {
    EXPECT_EQ(m.player.channels[channel].volume, 0);
    EXPECT_EQ(bar_cell(channel, 1), 0);
  }
}

class CreditsSceneTest : public ::testing::Test {
 protected:
  ShowMachine m;
};

struct CreditsCase {
  const char* name;
  std::uint64_t twelve_at_ms;
  std::uint64_t thirteen_at_ms;  // 0: never
  std::uint16_t channel2_level;  // at the start, sinking one step a frame
  std::uint64_t ends_at_frame;   // of the scene, before its 60-frame fade
};

void PrintTo(const CreditsCase& c, std::ostream* out) { *out << c.name; }

class CreditsEndTest : public ::testing::TestWithParam<CreditsCase> {};

TEST_P(CreditsEndTest, NeedsTwelveAndChannelTwoAtZeroInTheSameFrame) {
  const CreditsCase& c = GetParam();
  ShowMachine m;
  m.player.channels[2].volume = c.channel2_level;
  m.script_timer(one_khz, [&](std::uint64_t ms) {
    if (ms == c.twelve_at_ms) m.player.NoteCounter = 12;
    if (ms == c.thirteen_at_ms) m.player.NoteCounter = 13;
  });
  const std::uint64_t start = m.frame();
  press_esc_at_frame(m.pc, start + 200);

  credits_scene(m.pc, m.show, m.player);

  EXPECT_NEAR(double(m.frame() - start), double(c.ends_at_frame + 60), 1.0);
  EXPECT_EQ(m.dac(100), Vga::DacEntry{});
  EXPECT_EQ(m.dac(101), (Vga::DacEntry{1, 1, 0}));
  EXPECT_EQ(m.dac(1), Vga::DacEntry{});
  EXPECT_EQ(m.dac(2), Vga::DacEntry{});
  EXPECT_EQ(m.dac(64), (Vga::DacEntry{63, 0, 0})) << "the bar palette stays";
}

INSTANTIATE_TEST_SUITE_P(
    Counter, CreditsEndTest,
    ::testing::Values(CreditsCase{"level_sinks_after_twelve", 300, 0, 50, 50},
                      CreditsCase{"twelve_after_level_zero", 1000, 0, 20, frame_of_ms(1000) + 1},
                      CreditsCase{"thirteenth_note_before_level_zero_runs_until_esc", 300, 500, 50, 200}),
    [](const ::testing::TestParamInfo<CreditsCase>& info) { return std::string(info.param.name); });

TEST_F(CreditsSceneTest, PanelWithAStripeAndTheCredits) {
  m.load_fixture_fonts();
  m.script_timer(one_khz, [](std::uint64_t) {});
  press_esc_at_frame(m.pc, m.frame() + 3);

  credits_scene(m.pc, m.show, m.player);

  const Vga& vga = m.pc.vga;
  EXPECT_EQ(vga.line_compare(), 336);
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(vga.plane_byte(plane, 2559), 0) << "above the panel";
    EXPECT_EQ(vga.plane_byte(plane, 2560), 100);
    EXPECT_EQ(vga.plane_byte(plane, 3999), 100);
    EXPECT_EQ(vga.plane_byte(plane, 4000), 0) << "the stripe";
    EXPECT_EQ(vga.plane_byte(plane, 4399), 0);
    EXPECT_EQ(vga.plane_byte(plane, 4400), 100);
    EXPECT_EQ(vga.plane_byte(plane, 13119), 100);
    EXPECT_EQ(vga.plane_byte(plane, 13120), 0) << "below the panel";
  }
  // " MADE BY  " in letters 32 pixels wide: the glyph of 'M' (rows equal the code,
  // 0x4D) at byte column 8 of line 35, one byte per glyph pixel.
  for (unsigned k = 0; k < 8; ++k)
    EXPECT_EQ(vga.plane_byte(0, std::uint16_t(2804 + 8 + k)), (0x4D & (0x80 >> k)) ? 101 : 100) << k;
  EXPECT_EQ(testing::wide_text_at(vga, 35 * 80 + 4, 10), " MADE BY  ");
  const unsigned credit_line_rows[] = {65, 79, 93, 121, 135};  // byte column 4
  for (unsigned k = 0; k < 5; ++k) {
    const std::string line = texts::credit_lines[k];
    EXPECT_EQ(testing::planar_text_at(vga, std::uint16_t(credit_line_rows[k] * 80 + 4), line.size()), line)
        << "line " << credit_line_rows[k];
  }
}

}  // namespace
}  // namespace dravel
