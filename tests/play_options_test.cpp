#include "host/programs/play_options.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "help_statuses.hpp"
#include "host/runs/exit_status.hpp"

namespace dravel {
namespace {

PlayCommandLine parse(std::vector<std::string_view> arguments) { return parse_play_command_line(arguments); }

TEST(PlaySeconds, DecimalsBecomeTicksRoundedToTheNearest) {
  struct Case {
    std::string_view text;
    Ticks ticks;
  };
  const Case cases[] = {
      {"30", 30 * ticks_per_second},
      {"0", 0},
      {"0.5", ticks_per_second / 2},
      {".5", ticks_per_second / 2},
      {"5.", 5 * ticks_per_second},
      {"174.58688", 262'214'710'615'936},  // a length as sox prints it; exact in ticks
      {"0.0000000000003", 0},              // 0.45 of a tick
      {"0.0000000000004", 1},              // 0.60 of a tick
      {"0.000000000001", 2},               // 1.50 and a little
      {"1.0000000000000000000000001", ticks_per_second},
      {"86400", 86'400 * ticks_per_second},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_seconds(c.text), c.ticks) << c.text;
}

TEST(PlaySeconds, WhatIsNotSecondsUpToADayIsRefused) {
  for (std::string_view text : {"", ".", "-1", "+1", "1e3", "1,5", "1.2.3", " 1", "1 ", "abc", "0x10", "86400.000001",
                                "99999999999999999999"}) {
    EXPECT_FALSE(parse_seconds(text)) << "'" << text << "'";
  }
}

TEST(PlayOptions, ValuesAreRead) {
  PlayCommandLine c = parse({"--device", "lpt1", "--rate=8", "-o", "x.wav", "song.mod", "--seconds", "2.5", "--info"});
  ASSERT_EQ(c.action, PlayCommandLine::Action::run) << c.error;
  EXPECT_EQ(c.options.file, "song.mod");
  EXPECT_EQ(c.options.output, SoundOutput::lpt1);
  EXPECT_EQ(c.options.rate_khz, 8);
  EXPECT_EQ(c.options.wav, "x.wav");
  EXPECT_EQ(c.options.length, 5 * ticks_per_second / 2);
  EXPECT_TRUE(c.options.info);
  EXPECT_FALSE(c.options.json);
  EXPECT_TRUE(parse({"--json", "--info", "a.mod"}).options.json);

  c = parse({"-ox.wav", "--", "-song.mod"});  // after "--" a name may start with a dash
  ASSERT_EQ(c.action, PlayCommandLine::Action::run) << c.error;
  EXPECT_EQ(c.options.file, "-song.mod");
  EXPECT_EQ(c.options.wav, "x.wav");
  EXPECT_FALSE(c.options.length);
  EXPECT_FALSE(c.options.info);
}

TEST(PlayOptions, TheRateFollowsTheDevice) {
  EXPECT_EQ(parse({"a.mod"}).options.rate_khz, 25);
  EXPECT_EQ(parse({"a.mod"}).options.output, SoundOutput::sound_blaster);
  EXPECT_EQ(parse({"--device", "speaker", "a.mod"}).options.rate_khz, 7);
  EXPECT_EQ(parse({"--device", "speaker", "--rate", "7", "a.mod"}).action, PlayCommandLine::Action::run);
}

TEST(PlayOptions, HelpAndVersionWhereverTheyAre) {
  EXPECT_EQ(parse({"--help"}).action, PlayCommandLine::Action::help);
  EXPECT_EQ(parse({"--info", "-h"}).action, PlayCommandLine::Action::help);
  EXPECT_EQ(parse({"--device", "sb", "--version"}).action, PlayCommandLine::Action::version);
  EXPECT_EQ(play_help_text().rfind("Usage: dravel-play ", 0), 0u);
  EXPECT_EQ(play_version_text().rfind("dravel-play ", 0), 0u);
}

TEST(PlayOptions, WrongOptionsGetOneLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view says;
  };
  const Case wrong[] = {
      {{}, "no module file given"},
      {{"--info"}, "no module file given"},
      {{"a.mod", "b.mod"}, "one module file at a time"},
      {{"a.mod", "--bogus"}, "unknown option '--bogus'"},
      {{"-x", "a.mod"}, "unknown option '-x'"},
      {{"a.mod", "--device"}, "option --device needs a value"},
      {{"a.mod", "-o"}, "option -o needs a value"},
      {{"--info=yes", "a.mod"}, "option --info takes no value"},
      {{"--json", "a.mod"}, "--json goes with --info"},
      {{"--device", "gus", "a.mod"}, "--device takes lpt1, lpt2, sb or speaker"},
      {{"--rate", "11", "a.mod"}, "--rate takes 8, 10, 14, 16, 20 or 25"},
      {{"--rate", "7", "a.mod"}, "7 kHz is the speaker's rate"},
      {{"--device", "speaker", "--rate", "8", "a.mod"}, "the speaker plays at 7 kHz only"},
      {{"--seconds", "1e3", "a.mod"}, "--seconds takes a number of seconds"},
      {{"-o", "", "a.mod"}, "-o takes a file name"},
      {{"--info", "-o", "-", "a.mod"}, "--info prints on standard output, which -o - takes"},
  };
  for (const Case& c : wrong) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    PlayCommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.action, PlayCommandLine::Action::error);
    EXPECT_EQ(parsed.error.rfind("dravel-play: ", 0), 0u);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

TEST(PlayOptions, HelpListsTheStatusesTheProgramExitsWith) {
  EXPECT_EQ(testing::statuses_listed(play_help_text()),
            (std::set<int>{0, front_end_failure_status, usage_status, stopped_by_signal_status(SIGINT),
                           stopped_by_signal_status(SIGTERM), stopped_by_signal_status(SIGHUP)}));
}

}  // namespace
}  // namespace dravel
