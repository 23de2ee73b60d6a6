#include "show/phone_scene.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
    ::testing::Values(
        WaitCase{"eighth_note_after_the_reveal", 0, {{500, 5}, {2500, 8}}, 2500},
        WaitCase{"low_byte_eight_during_the_reveal", 0, {{500, 0x0208}}, 0},
        WaitCase{"eight_passed_during_the_reveal_waits_256_more", 0, {{500, 9}, {3000, 0x0108}}, 3000},
        WaitCase{"counter_reset_at_the_start", 8, {{2500, 8}}, 2500}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST(PhoneSceneTest, EscDuringTheWaitLeavesTheListUp) {
  ShowMachine m;
  m.show_fixture_picture();
  m.script_timer(1193, [](std::uint64_t) {});
  const std::uint64_t esc_frame = m.frame() + reveal_frames + 20;
  m.pc.schedule_esc(esc_frame);

  EXPECT_TRUE(phone_scene(m.pc, m.show, m.player));

  EXPECT_EQ(m.frame(), esc_frame);
  for (unsigned entry = 0; entry < 15; ++entry) EXPECT_EQ(m.dac(entry), Vga::DacEntry{}) << entry;
  EXPECT_EQ(m.dac(15), (Vga::DacEntry{63, 63, 63}));
  for (unsigned entry = 16; entry < 256; ++entry) EXPECT_EQ(m.dac(entry), testing::fixture_colour(entry)) << entry;
  EXPECT_EQ(testing::character_at(m.pc, 6432), 'P');
  EXPECT_EQ(m.pc.vga.read_window(320 * 199 + 300), testing::fixture_pixel(300, 199)) << "the picture's pixels";
}

}  // namespace
}  // namespace dravel
