// A link's moment: the run's input and a frame written as text and read back, and
// links that name no moment told apart in words.

#include "host/runs/run_moment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/runs/pc_keys.hpp"

namespace dravel {
namespace {

RunMoment moment_of(const std::variant<RunMoment, std::string>& parsed) {
  if (const std::string* error = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *error;
  const RunMoment* moment = std::get_if<RunMoment>(&parsed);
  RunMoment none;
  return moment ? *moment : none;
}

TEST(RunMoment, TheInputBeforeTheFrameGoesAndComesBack) {
  RunInput input;
  for (char c : std::string("x3&6")) input.add_waited_key(*key_for_character(static_cast<unsigned char>(c)));
  input.add_sent_key(2400, {scan_code::esc, 0x1B});
  input.add_sent_key(2401, {scan_code::esc | 0x80, 0});
  input.add_sent_key(3000, {scan_code::enter, 0x0D});  // at the frame: too late to change it

  const std::string text = moment_text(input, 3000);
  EXPECT_EQ(text, "keys=x3%266&sent=2400:01:1b,2401:81&frame=3000");
  const RunMoment back = moment_of(parse_moment(text));
  EXPECT_EQ(back.frame, 3000u);
  ASSERT_EQ(back.input.waited_keys().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back.input.waited_keys()[i].scan_code, input.waited_keys()[i].scan_code);
    EXPECT_EQ(back.input.waited_keys()[i].char_code, input.waited_keys()[i].char_code);
  }
  ASSERT_EQ(back.input.sent_keys().size(), 2u);
  EXPECT_EQ(back.input.sent_keys()[1].frame, 2401u);
  EXPECT_EQ(back.input.sent_keys()[1].key.scan_code, scan_code::esc | 0x80);
  EXPECT_EQ(back.input.sent_keys()[0].key.char_code, 0x1B);

  EXPECT_EQ(moment_text(RunInput{}, 0), "frame=0") << "parts without keys are left out";
  EXPECT_EQ(moment_of(parse_moment("frame=10000&keys=36&")).input.waited_keys().size(), 2u) << "in any order";
}

TEST(RunMoment, WhatIsWrongWithALinkIsSaid) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"keys=36", "the link names no frame (as in keys=36&frame=10000)"},
      {"", "the link names no frame (as in keys=36&frame=10000)"},
      {"frame=ten", "frame: 'ten' is not a frame number"},
      {"frame=-1", "frame: '-1' is not a frame number"},
      {"frame=99999999999999999999", "frame: '99999999999999999999' is not a frame number"},
      {"frame=1&frame=2", "frame is given twice"},
      {"keys=3%g6&frame=1", "keys: a % is not followed by two hex digits"},
      {"keys=%e9&frame=1", "keys: only ASCII characters can be typed"},
      {"sent=2400&frame=1", "sent: '2400' is not FRAME:SCAN or FRAME:SCAN:CHARACTER (hex codes)"},
      {"sent=2400:1&frame=1", "sent: '2400:1' is not FRAME:SCAN or FRAME:SCAN:CHARACTER (hex codes)"},
      {"sent=2400:01:&frame=1", "sent: '2400:01:' is not FRAME:SCAN or FRAME:SCAN:CHARACTER (hex codes)"},
      {"sent=2401:81,2400:01&frame=1", "sent: the keys are not in frame order at '2400:01'"},
      {"speed=2&frame=1", "'speed' is not a part of a link (keys, sent and frame are)"},
  };
  for (const auto& [text, said] : cases) {
    const auto parsed = parse_moment(text);
    const std::string* error = std::get_if<std::string>(&parsed);
    ASSERT_NE(error, nullptr) << text;
    EXPECT_EQ(*error, said) << text;
  }
}

}  // namespace
}  // namespace dravel
