#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_machine.hpp"
#include "platform/machine.hpp"
#include "player/player_data.hpp"
#include "show/program_data.hpp"
#include "show/setup_dialogue.hpp"
#include "show/show_data.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

const std::string device_menu = "DRAVEL Ver 1.01 - 09/29/91 - VGA\r\n" + std::string(texts::credit_line) + "\r\n" +
                                std::string(78, '\xC4') + "\r\n" +
                                "Select Sound Device :\r\n"
                                "   1. Soundplayer/Covox at Lpt1    (Silence if no SoundPlayer)\r\n"
                                "   2. Soundplayer/Covox at Lpt2\r\n"
                                "   3. SoundBlaster\r\n"
                                "   4. Internal Honker\r\n"
                                "Your Choise :";

const std::string speed_menu =
    "\r\n\r\nSelect Sound Speed :\r\n"
    "   1.  8 Khz, For Slow Computers\r\n"
    "   2. 10 Khz, For Medium Computers\r\n"
    "   3. 14 Khz, For Medium-Fast Computers\r\n"
    "   4. 16 Khz, For Fast Computers\r\n"
    "   5. 20 Khz, For Faster Computers\r\n"
    "   6. 25 Khz, For Mega-Fast Computers\r\n"
    "\r\nYour Choise :";

constexpr KeyStroke f1{0x3B, 0};  // no character code
constexpr KeyStroke up{0x48, 0};
constexpr KeyStroke esc{0x01, 0x1B};

KeyStroke key(char c) { return {scan_code_for(c), std::uint8_t(c)}; }

struct DialogueCase {
  const char* name;
  std::uint16_t lpt1;
  std::uint16_t lpt2;
  std::vector<KeyStroke> keys;
  std::uint16_t device;
  std::uint8_t rate_khz;
  bool speed_menu_shown;
  std::size_t keys_left;  // keys after the last answer stay unread
};

void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.name; }

class DialogueTest : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueTest, SetsDeviceAndRateFromTheAcceptedKeys) {
  const DialogueCase& c = GetParam();
  testing::TestHost host;
  host.keys.assign(c.keys.begin(), c.keys.end());
  const auto pc = testing::make_machine(host, {.lpt1_port = c.lpt1, .lpt2_port = c.lpt2});
  auto [player, show] = lay_out_program_data(*pc);

  run_setup_dialogue(*pc, show, player);

  EXPECT_EQ(player.OutputDevice, c.device);
  EXPECT_EQ(player.PlaybackRate, c.rate_khz);
  EXPECT_EQ(host.printed, c.speed_menu_shown ? device_menu + speed_menu : device_menu);
  EXPECT_EQ(host.keys.size(), c.keys_left);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogueTest,
    ::testing::Values(
        DialogueCase{"lpt1_8khz", 0x378, 0x278, {key('1'), key('1')}, 0x378, 8, true, 0},
        DialogueCase{"lpt2_25khz", 0x378, 0x278, {key('2'), key('6')}, 0x278, 25, true, 0},
        DialogueCase{"blaster_16khz", 0x378, 0x278, {key('3'), key('4')}, 1, 16, true, 0},
        DialogueCase{"blaster_10khz", 0x378, 0x278, {key('3'), key('2')}, 1, 10, true, 0},
        DialogueCase{"speaker_needs_no_rate", 0x378, 0x278, {key('4'), key('1')}, 2, 7, false, 1},
        DialogueCase{"port_words_copied_unchanged", 0x3BC, 0x1234, {key('2'), key('3')}, 0x1234, 14, true, 0},
        DialogueCase{"other_keys_ignored",
                     0x378,
                     0x278,
                     {key('0'), key('5'), key('a'), esc, f1, up, key('3'), key('0'), key('7'), key('x'), f1, key('5')},
                     1,
                     20,
                     true,
                     0},
        DialogueCase{"absent_lpt1_refused", 0, 0x278, {key('1'), key('2'), key('1')}, 0x278, 8, true, 0},
        DialogueCase{"absent_lpt2_refused", 0x378, 0, {key('2'), key('4')}, 2, 7, false, 0}),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravel
