#include "show/phone_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "host/runs/pc_keys.hpp"
#include "show/show_texts.hpp"
#include "show_fixture.hpp"

namespace dravel {
namespace {

using testing::ShowMachine;

constexpr std::uint64_t reveal_frames = 120;
constexpr std::uint64_t hide_and_dim_frames = 120 + 63;

// The counter values the music would leave, as (millisecond, value) pairs.
struct WaitCase {
  const char* name;
  std::uint16_t counter_at_start;
  std::vector<std::pair<std::uint64_t, std::uint16_t>> counter_script;
  std::uint64_t wait_ends_ms;  // 0: as soon as the reveal is over
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class PhoneWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PhoneWaitTest, WaitsForTheLowByteToEqualEight) {
  const WaitCase& c = GetParam();
  ShowMachine m;
  m.show_fixture_picture();
  m.player.NoteCounter = c.counter_at_start;
  std::size_t next = 0;
  m.script_timer(1193, [&](std::uint64_t ms) {  // 1 kHz
    if (next < c.counter_script.size() && ms == c.counter_script[next].first)
      m.player.NoteCounter = c.counter_script[next++].second;
  });
  const std::uint64_t start = m.frame();

  EXPECT_FALSE(phone_scene(m.pc, m.show, m.player));

  const std::uint64_t wait_end = std::max(reveal_frames, c.wait_ends_ms * 70086 / 1000000);
  EXPECT_NEAR(double(m.frame() - start), double(wait_end + hide_and_dim_frames), 2.0);
  EXPECT_EQ(m.player.NoteCounter, 0);
  for (unsigned entry = 0; entry < 256; ++entry)
    EXPECT_EQ(m.dac(entry), (entry == 15 ? Vga::DacEntry{1, 1, 1} : Vga::DacEntry{})) << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Counter, PhoneWaitTest,
    ::testing::Values(WaitCase{"eighth_note_after_the_reveal", 0, {{500, 5}, {2500, 8}}, 2500},
                      WaitCase{"low_byte_eight_during_the_reveal", 0, {{500, 0x0208}}, 0},
                      WaitCase{"eight_passed_during_the_reveal_waits_256_more", 0, {{500, 9}, {3000, 0x0108}}, 3000},
                      WaitCase{"counter_reset_at_the_start", 8, {{2500, 8}}, 2500}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

using Palette = std::array<Vga::DacEntry, 256>;

// Entries `first` to `last` in the picture's colours, entry 15 grey at `text_level`,
// every other entry black.
Palette picture_colours(unsigned first, unsigned last, std::uint8_t text_level) {
  Palette p{};
  for (unsigned entry = first; entry <= last; ++entry) p[entry] = testing::fixture_colour(entry);
  p[15] = {text_level, text_level, text_level};
  return p;
}

// The DAC at each retrace from the reveal's first step: two more of the picture's
// colours a frame for 120 frames; the list in white through `wait_frames`; two
// colours fewer a frame for 120 frames; then the text one step darker a frame,
// 63 down to 1.
std::vector<Palette> expected_palettes(std::size_t wait_frames) {
  std::vector<Palette> frames;
  for (unsigned k = 1; k <= 120; ++k) frames.push_back(picture_colours(16, 15 + 2 * k, 0));
  frames.insert(frames.end(), wait_frames, picture_colours(16, 255, 63));
  for (unsigned k = 1; k <= 120; ++k) frames.push_back(picture_colours(16 + 2 * k, 255, 63));
  for (unsigned level = 63; level >= 1; --level) frames.push_back(picture_colours(256, 255, std::uint8_t(level)));
  return frames;
}

std::string describe(const Vga::DacEntry& c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

TEST(PhoneSceneTest, RevealHideAndDimStepOnceAFrame) {
  ShowMachine m;
  m.show_fixture_picture();
  std::vector<Palette> seen;  // the DAC at every retrace of the scene
  m.host.on_retrace = [&](std::uint64_t, Machine& pc) {
    Palette p;
    for (unsigned entry = 0; entry < 256; ++entry) p[entry] = pc.vga.dac(std::uint8_t(entry));
    seen.push_back(p);
  };
  std::size_t retraces_before_eight = 0;
  m.script_timer(1193, [&](std::uint64_t ms) {  // 1 kHz
    if (ms == 2500) {
      m.player.NoteCounter = 8;
      retraces_before_eight = seen.size();
    }
  });

  EXPECT_FALSE(phone_scene(m.pc, m.show, m.player));

  // While the picture's pixels are copied, everything is black.
  const auto reveal = std::find_if(seen.begin(), seen.end(), [](const Palette& p) { return p != Palette{}; });
  const std::size_t black_frames = std::size_t(reveal - seen.begin());
  ASSERT_GT(retraces_before_eight, black_frames + reveal_frames) << "the eighth note comes after the reveal";
  const std::vector<Palette> expected = expected_palettes(retraces_before_eight - black_frames - reveal_frames);
  for (std::size_t i = 0; i < std::min(expected.size(), seen.size() - black_frames); ++i) {
    const Palette& got = seen[black_frames + i];
    const auto entry = std::mismatch(got.begin(), got.end(), expected[i].begin()).first - got.begin();
    if (entry == 256) continue;
    ADD_FAILURE() << "frame " << i << " of the reveal, wait, hide and dimming: entry " << entry << " is "
                  << describe(got[entry]) << ", not " << describe(expected[i][entry]);
    break;
  }
  EXPECT_EQ(seen.size() - black_frames, expected.size()) << "the scene returns after the last step's frame";
}

TEST(PhoneSceneTest, EscDuringTheWaitLeavesTheListUp) {
  ShowMachine m;
  m.show_fixture_picture();
  m.script_timer(1193, [](std::uint64_t) {});
  const std::uint64_t esc_frame = m.frame() + reveal_frames + 20;
  press_esc_at_frame(m.pc, esc_frame);

  EXPECT_TRUE(phone_scene(m.pc, m.show, m.player));

  EXPECT_EQ(m.frame(), esc_frame);
  for (unsigned entry = 0; entry < 15; ++entry) EXPECT_EQ(m.dac(entry), Vga::DacEntry{}) << entry;
  EXPECT_EQ(m.dac(15), (Vga::DacEntry{63, 63, 63}));
  for (unsigned entry = 16; entry < 256; ++entry) EXPECT_EQ(m.dac(entry), testing::fixture_colour(entry)) << entry;
  struct Line {
    std::string text;
    unsigned row, column;
  };
  const Line lines[] = {{"Phone Numbers:", 20, 32},       {texts::phone_lines[0], 34, 8},
                        {texts::phone_lines[1], 48, 8},   {texts::phone_lines[2], 62, 8},
                        {texts::phone_lines[3], 100, 24}, {texts::phone_lines[4], 114, 8}};
  for (const Line& line : lines) {
    const auto position = std::uint16_t(320 * line.row + line.column);
    EXPECT_EQ(testing::text_at(m.pc, position, line.text.size()), line.text) << "row " << line.row;
    EXPECT_EQ(testing::text_at(m.pc, std::uint16_t(position - 321), line.text.size(), 8), line.text)
        << "the shadow of row " << line.row;
  }
  EXPECT_EQ(m.pc.vga.read_window(320 * 199 + 300), testing::fixture_pixel(300, 199)) << "the picture's pixels";
}

}  // namespace
}  // namespace dravel
