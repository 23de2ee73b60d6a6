/*
 * Checks how a command line becomes an action with options or an error text, and how the directory
 * with the four data files is chosen. The option tests pass argument lists to parse() and compare
 * the resulting CommandLine; the help text is also held against the exit statuses. The
 * DataDirectory tests build real directories and fill them one after another to show which place
 * wins. The two halves meet in the data directory option: when it is not given, the places are
 * searched in order.
 */
#include "host/programs/options.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "help_statuses.hpp"
#include "host/programs/data_directory.hpp"
#include "host/runs/exit_status.hpp"
#include "platform/machine.hpp"
#include "show/show_run.hpp"
#include "temp_directory.hpp"

namespace dravel {
namespace {

// Takes a vector so that a test can write the arguments as a braced list. The program's own name
// is not among them.
CommandLine parse(std::vector<std::string_view> arguments) { return parse_command_line(arguments); }

// An empty command line is a valid run. The data directory stays unset rather than getting a
// default path, which leaves the choice to choose_data_directory().
TEST(Options, Defaults) {
  CommandLine c = parse({});
  ASSERT_EQ(c.action, CommandLine::Action::run);
  EXPECT_EQ(c.options.lpt1_port, 0x378);
  EXPECT_EQ(c.options.lpt2_port, 0x278);
  EXPECT_EQ(c.options.sound_blaster_base, 0x220);
  EXPECT_EQ(c.options.memory_kib, 640);
  EXPECT_FALSE(c.options.headless);
  EXPECT_FALSE(c.options.data_directory);
  EXPECT_TRUE(c.options.keys.empty());
}

// Gives nearly every option at once, so they must not disturb each other. Ports are hexadecimal
// with or without 0x, while memory, frames and seconds are decimal. Values come both after '=' and
// as the next argument. --beam and --max-seconds are accepted here because --headless is present
// too.
TEST(Options, ValuesAreRead) {
  CommandLine c = parse({"--keys",
                         "36",
                         "--data=/tmp/d",
                         "--lpt1",
                         "3bc",
                         "--lpt2",
                         "none",
                         "--sb",
                         "0x240",
                         "--memory",
                         "128",
                         "--headless",
                         "--esc-at",
                         "700",
                         "--snap",
                         "10:a.png",
                         "--snap",
                         "20:b/c.png",
                         "--wav",
                         "s.wav",
                         "--record",
                         "v.mkv",
                         "--trace",
                         "t.json",
                         "--beam",
                         "30:d.png",
                         "--beam",
                         "30:d.json",
                         "--integer-scale",
                         "--fullscreen",
                         "--max-seconds",
                         "60"});
  ASSERT_EQ(c.action, CommandLine::Action::run) << c.error;
  const Options& o = c.options;
  ASSERT_EQ(o.keys.size(), 2u);
  // Each character of --keys becomes one key press with a scan code and a character: '3' is scan
  // code 4.
  EXPECT_EQ(o.keys[0].scan_code, 0x04);
  EXPECT_EQ(o.keys[0].char_code, '3');
  EXPECT_EQ(o.keys[1].char_code, '6');
  EXPECT_EQ(o.data_directory, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(o.lpt1_port, 0x3BC);
  // Port 0 stands for no port. It is reached through the word none, since the number 0 is refused.
  EXPECT_EQ(o.lpt2_port, 0);
  EXPECT_EQ(o.sound_blaster_base, 0x240);
  EXPECT_EQ(o.memory_kib, 128);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.esc_at_frame, 700u);
  // A repeated option adds to its list in the order given. The two --beam options even share frame
  // 30 and are both kept.
  EXPECT_EQ(o.capture.snapshots, (std::vector<Snapshot>{{10, "a.png"}, {20, "b/c.png"}}));
  EXPECT_EQ(o.capture.beams, (std::vector<BeamFile>{{30, "d.png"}, {30, "d.json"}}));
  EXPECT_EQ(o.capture.wav, std::filesystem::path("s.wav"));
  EXPECT_EQ(o.capture.video, std::filesystem::path("v.mkv"));
  EXPECT_EQ(o.trace_file, std::filesystem::path("t.json"));
  EXPECT_TRUE(o.integer_scale);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.max_seconds, 60u);
  // A lone dash is exempt from the rule that the name must end in .wav.
  EXPECT_EQ(parse({"--wav", "-"}).options.capture.wav, std::filesystem::path("-")) << "standard output";
}

// Help is found after other options too, and the short -h equals --help.
TEST(Options, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--headless", "-h"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::version);
  EXPECT_NE(help_text().find("--snap FRAME:FILE.png"), std::string::npos);
  // rfind() with position 0 can match only at the very start, so this checks a prefix and leaves
  // the version number open.
  EXPECT_EQ(version_text().rfind("dravel ", 0), 0u);
}

// The usual conventions: a value after '=' or as the next argument, a unique
// prefix of a name, and "--" ending the options. Each parse starts afresh,
// whatever the one before it left half read.
TEST(Options, ConventionsOfTheCommandLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::uint16_t memory_kib;
    bool headless;
  };
  // --mem is long enough because --max-seconds parts from --memory at the second letter, and
  // --head because --help parts from --headless at the third.
  const Case cases[] = {
      {{"--memory=256"}, 256, false},
      {{"--memory", "256"}, 256, false},
      {{"--memory", "--headless"}, 0, false},  // the next argument is the value, whatever it looks like
      {{"--mem", "256", "--head"}, 256, true},
      {{"--headless", "--"}, 640, true},
      {{"--"}, 640, false},
      {{}, 640, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    parse({"-xh", "--memory"});  // stopped in the middle of an argument
    CommandLine parsed = parse(c.arguments);
    // Memory 0 marks the case that must fail. There --memory takes "--headless" as its value, and
    // that is not a number.
    if (c.memory_kib == 0) {
      EXPECT_EQ(parsed.action, CommandLine::Action::error);
      continue;
    }
    ASSERT_EQ(parsed.action, CommandLine::Action::run) << parsed.error;
    EXPECT_EQ(parsed.options.memory_kib, c.memory_kib);
    EXPECT_EQ(parsed.options.headless, c.headless);
  }
}

// Each text in `says` is a part of the message that names the culprit, so the wording around it
// may change without breaking the test.
TEST(Options, WrongOptionsGetOneLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view says;
  };
  // Some cases sit just past a limit: 10000 in hexadecimal is 65536, and 641 is one more than the
  // full 640 KiB. Others are well formed but not allowed, such as base 0x260. An unknown option is
  // quoted without its value. The cases with a bad --beam file or --max-seconds number include
  // --headless, so that the complaint is about the value and not about the missing --headless.
  const Case wrong[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"bogus"}, "unexpected argument 'bogus'"},
      {{"--", "--headless"}, "unexpected argument '--headless'"},
      {{"--h"}, "option '--h' is ambiguous: --help or --headless"},
      {{"--keys"}, "option --keys needs a value"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--keys", "\xc3\xa9"}, "only ASCII"},
      {{"--lpt1", "0"}, "--lpt1 '0'"},
      {{"--lpt1", "xyz"}, "--lpt1 'xyz'"},
      {{"--lpt1", "10000"}, "--lpt1 '10000'"},  // beyond 16 bits
      {{"--sb", "0x260"}, "--sb '0x260'"},
      {{"--sb", "220h"}, "--sb '220h'"},
      {{"--memory", "64"}, "--memory '64'"},
      {{"--memory=641"}, "--memory '641'"},
      {{"--memory", "12k"}, "--memory '12k'"},
      {{"--memory="}, "--memory ''"},
      {{"--esc-at", "-1"}, "--esc-at '-1'"},
      {{"--esc-at", ""}, "--esc-at ''"},
      {{"--snap", "10"}, "expected FRAME:FILE.png"},
      {{"--snap", "x:a.png"}, "expected a frame number"},
      {{"--snap", "10:a.jpg"}, "expected FRAME:FILE.png"},
      {{"--snap", "10:.png"}, "expected FRAME:FILE.png"},
      {{"--headless", "--beam", "10:a.txt"}, "expected FRAME:FILE.png or FRAME:FILE.json"},
      {{"--headless", "--beam", "a.json"}, "expected FRAME:FILE.png or FRAME:FILE.json"},
      {{"--beam", "10:a.json"}, "--beam is for --headless"},
      {{"--wav", "a.mp3"}, "expected FILE.wav"},
      {{"--record", "a.avi"}, "expected FILE.mp4 or FILE.mkv"},
      {{"--trace", "t.txt"}, "expected FILE.json"},
      {{"--data", ""}, "expected a directory"},
      {{"--headless", "--max-seconds", "0"}, "--max-seconds '0'"},
      {{"--headless", "--max-seconds", "1000001"}, "--max-seconds '1000001'"},
      {{"--max-seconds", "60"}, "--max-seconds is for --headless"},
  };
  for (const Case& c : wrong) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.action, CommandLine::Action::error);
    EXPECT_EQ(parsed.error.rfind("dravel: ", 0), 0u);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    // The message must not contain a line break, not even at its end.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

// The sets must be equal, so the test fails both for a status that the help leaves out and for one
// it lists that is not among these. A new exit status has to be added here and in the help text.
TEST(Options, HelpListsTheStatusesTheProgramExitsWith) {
  const std::set<int> exits = {0,
                               window_closed_status,
                               front_end_failure_status,
                               usage_status,
                               exit_file_missing,
                               exit_file_damaged,
                               exit_out_of_memory,
                               exit_no_sound_blaster,
                               status_input_ended,
                               headless_bound_status,
                               stopped_by_signal_status(SIGINT),
                               stopped_by_signal_status(SIGTERM),
                               stopped_by_signal_status(SIGHUP)};
  EXPECT_EQ(testing::statuses_listed(help_text()), exits);
  // The help writes the show's own statuses as one range, so these two constants have to remain
  // its lowest and highest ends.
  EXPECT_NE(help_text().find(std::to_string(exit_file_missing) + " to " + std::to_string(exit_no_sound_blaster)),
            std::string::npos);
}

// The current directory, then the build's data beside the programs, then the
// installed data beside their bin/; none: the current directory, with a note
// naming them all.
TEST(DataDirectory, FirstPlaceThatHoldsAllFourFiles) {
  // Two separate directories, so that nothing put under the prefix can be found through the
  // current directory.
  const testing::TempDirectory current_directory, prefix;
  const std::filesystem::path& current = current_directory.path();
  const std::filesystem::path bin = prefix.path() / "bin";
  const std::filesystem::path built = bin / "data";
  const std::filesystem::path installed = prefix.path() / "share" / "dravel";
  for (const auto& directory : {built, installed}) std::filesystem::create_directories(directory);
  const auto places = data_places(current, bin);
  ASSERT_EQ(places, (std::vector{current, built, installed}));

  const auto fill_place = [](const std::filesystem::path& directory) {
    for (const char* n : {"Dravel.002", "Dravel.003", "Dravel.004", "Dravel.005"}) std::ofstream(directory / n) << 'x';
  };
  // With all places empty the current directory is still returned, and the note is what tells this
  // apart from a real find.
  auto choice = choose_data_directory(std::nullopt, places);
  EXPECT_EQ(choice.directory, current);
  ASSERT_TRUE(choice.note);
  for (const auto& place : places) EXPECT_NE(choice.note->find(place.string()), std::string::npos) << place;
  EXPECT_NE(choice.note->find("--data DIR"), std::string::npos);

  // The places are filled from the last in the order to the first, so each step shows a nearer
  // place winning over one that is already complete.
  fill_place(installed);
  EXPECT_EQ(choose_data_directory(std::nullopt, places).directory, installed);
  fill_place(built);
  EXPECT_EQ(choose_data_directory(std::nullopt, places).directory, built);
  fill_place(current);
  std::filesystem::remove(current / "Dravel.003");  // three of four are not enough
  EXPECT_EQ(choose_data_directory(std::nullopt, places).directory, built);
  fill_place(current);
  choice = choose_data_directory(std::nullopt, places);
  EXPECT_EQ(choice.directory, current);
  EXPECT_FALSE(choice.note);

  // A directory given as an option is returned as it is, without a search or a note, although this
  // one holds none of the files.
  choice = choose_data_directory(std::filesystem::path("/elsewhere"), places);
  EXPECT_EQ(choice.directory, "/elsewhere");
  EXPECT_FALSE(choice.note);
  // Here the current directory is itself bin/data, so the first two places are the same.
  EXPECT_EQ(data_places(built, bin).size(), 2u) << "a place given twice is tried once";
}

// No value means no problem. The check covers the path itself and not its content: the first
// directory passes although it has none of the data files.
TEST(DataDirectory, AnOptionThatNamesNoDirectory) {
  const testing::TempDirectory directory;
  const std::uint8_t content[] = {'x'};
  directory.write("file", content);
  EXPECT_FALSE(data_option_problem(directory.path()));
  EXPECT_EQ(data_option_problem(directory.path() / "file"), "not a directory");
  EXPECT_EQ(data_option_problem(directory.path() / "none"), "no such directory");
}

}  // namespace
}  // namespace dravel
