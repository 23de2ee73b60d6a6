#include "platform/host/options.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/host/data_directory.hpp"

namespace dravel {
namespace {

CommandLine parse(std::vector<std::string_view> arguments) { return parse_command_line(arguments); }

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

TEST(Options, ValuesAreRead) {
  CommandLine c = parse({"--keys", "36", "--data=/tmp/d", "--lpt1", "3bc", "--lpt2", "none", "--sb", "0x240",
                         "--memory", "128", "--headless", "--esc-at", "700", "--snap", "10:a.png", "--snap",
                         "20:b/c.png", "--wav", "s.wav", "--record", "v.mkv", "--integer-scale", "--fullscreen"});
  ASSERT_EQ(c.action, CommandLine::Action::run) << c.error;
  const Options& o = c.options;
  ASSERT_EQ(o.keys.size(), 2u);
  EXPECT_EQ(o.keys[0].scan_code, 0x04);
  EXPECT_EQ(o.keys[0].char_code, '3');
  EXPECT_EQ(o.keys[1].char_code, '6');
  EXPECT_EQ(o.data_directory, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(o.lpt1_port, 0x3BC);
  EXPECT_EQ(o.lpt2_port, 0);
  EXPECT_EQ(o.sound_blaster_base, 0x240);
  EXPECT_EQ(o.memory_kib, 128);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.esc_at_frame, 700u);
  EXPECT_EQ(o.snapshots, (std::vector<Snapshot>{{10, "a.png"}, {20, "b/c.png"}}));
  EXPECT_EQ(o.wav_file, std::filesystem::path("s.wav"));
  EXPECT_EQ(o.record_file, std::filesystem::path("v.mkv"));
  EXPECT_TRUE(o.integer_scale);
  EXPECT_TRUE(o.fullscreen);
}

TEST(Options, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--headless", "-h"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::version);
  EXPECT_NE(help_text().find("--snap FRAME:FILE.png"), std::string::npos);
  EXPECT_EQ(version_text().rfind("dravel ", 0), 0u);
}

TEST(Options, WrongOptionsGetOneLine) {
  const std::vector<std::vector<std::string_view>> wrong = {
      {"--bogus"},
      {"bogus"},
      {"--keys"},                 // no value
      {"--keys", "\xc3\xa9"},     // not ASCII
      {"--lpt1", "0"},
      {"--lpt1", "xyz"},
      {"--lpt1", "10000"},        // beyond 16 bits
      {"--sb", "0x260"},
      {"--sb", "220h"},
      {"--memory", "64"},
      {"--memory", "641"},
      {"--memory", "12k"},
      {"--esc-at", "-1"},
      {"--esc-at", ""},
      {"--snap", "10"},
      {"--snap", "x:a.png"},
      {"--snap", "10:a.jpg"},
      {"--snap", "10:.png"},
      {"--wav", "a.mp3"},
      {"--record", "a.avi"},
      {"--data", ""},
      {"--headless=yes"},
  };
  for (const auto& arguments : wrong) {
    CommandLine c = parse(arguments);
    SCOPED_TRACE(std::string(arguments[0]));
    EXPECT_EQ(c.action, CommandLine::Action::error);
    EXPECT_EQ(c.error.rfind("dravel: ", 0), 0u);
    EXPECT_EQ(c.error.find('\n'), std::string::npos);
  }
}

struct TempDirectory {
  std::filesystem::path path;
  explicit TempDirectory(const char* name) : path(std::filesystem::temp_directory_path() / name) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDirectory() { std::filesystem::remove_all(path); }
  void fill() const {
    for (const char* n : {"Dravel.002", "Dravel.003", "Dravel.004", "Dravel.005"}) std::ofstream(path / n) << "x";
  }
};

TEST(DataDirectory, CurrentThenInstalledThenCurrentWithANote) {
  TempDirectory current("dravel_options_current"), installed("dravel_options_installed");
  auto choice = choose_data_directory(std::nullopt, current.path, installed.path);
  EXPECT_EQ(choice.directory, current.path);
  ASSERT_TRUE(choice.note);
  EXPECT_NE(choice.note->find(installed.path.string()), std::string::npos);

  installed.fill();
  choice = choose_data_directory(std::nullopt, current.path, installed.path);
  EXPECT_EQ(choice.directory, installed.path);
  EXPECT_FALSE(choice.note);

  current.fill();
  std::filesystem::remove(current.path / "Dravel.003");  // three of four are not enough
  EXPECT_EQ(choose_data_directory(std::nullopt, current.path, installed.path).directory, installed.path);
  current.fill();
  EXPECT_EQ(choose_data_directory(std::nullopt, current.path, installed.path).directory, current.path);

  choice = choose_data_directory(std::filesystem::path("/elsewhere"), current.path, installed.path);
  EXPECT_EQ(choice.directory, "/elsewhere");
  EXPECT_FALSE(choice.note);
}

}  // namespace
}  // namespace dravel
