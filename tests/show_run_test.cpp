#include "show/show_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/runs/pc_keys.hpp"
#include "make_machine.hpp"
#include "show/entry_point.hpp"
#include "show_fixture.hpp"
#include "temp_directory.hpp"

namespace dravel {
namespace {

using testing::Bytes;
using testing::ModuleScript;
using testing::TempDirectory;

constexpr unsigned frames_per_second = 70;  // 70.086: close enough for a frame count over seconds

// Channel 1's notes at 20 ms rows, placed for the show's pacing: 13 for the title
// lines; 33 during the title fade and the 34th well into the scroller scene; 7
// during the phone scene's reveal and the 8th after it; 11 during the phone
// scene's hide and the 12th well into the credits. Channel 2 plays no note, so its
// level is 0 when the twelfth comes.
ModuleScript paced_module() {
  ModuleScript script;
  auto add = [&](unsigned first, unsigned count) {
    for (unsigned i = 0; i < count; ++i) script.channel1_rows.push_back(first + i);
  };
  add(10, 13);   // 0.20 s to 0.44 s: the title lines
  add(30, 33);   // during the fade
  add(300, 1);   // 6.0 s: the scroller's 34th
  add(320, 7);   // during the reveal
  add(450, 1);   // 9.0 s: the phone list's 8th
  add(470, 11);  // during the hide
  add(650, 1);   // 13.0 s: the credits' 12th
  return script;
}

// The host of a whole run, noting the frame of every mode set.
struct RunHost : testing::GuardedHost {
  void mode_set(std::uint8_t mode) override {
    GuardedHost::mode_set(mode);
    mode_frames.push_back(pc ? pc->frame_number() : 0);
  }
  Machine* pc = nullptr;
  std::vector<std::uint64_t> mode_frames;
};

// One run of the program from DOS, on a DOS screen of its own.
class WholeRun {
 public:
  WholeRun(const TempDirectory& data, MachineConfig config = {})
      : machine(testing::make_machine(host, with_data(config, data))), pc(*machine) {
    host.pc = &pc;
    host.modes.clear();  // the power-on mode set
    host.mode_frames.clear();
    for (std::uint16_t i = 0; i < 4000; i += 2) {
      pc.write8(text_screen_segment, i, std::uint8_t('a' + i / 2 % 26));
      pc.write8(text_screen_segment, std::uint16_t(i + 1), std::uint8_t(0x10 + i / 160));
    }
    Registers cursor{.ax = 0x0200, .bx = 0};
    cursor.set_dh(cursor_row), cursor.set_dl(cursor_column);
    pc.int10(cursor);
    for (std::uint16_t i = 0; i < 4000; ++i) screen_before.push_back(pc.read8(text_screen_segment, i));
    timer_vector_before = {pc.read16(0, 0x22), pc.read16(0, 0x20)};
  }

  // The exit status, or nothing when the program did not end through DOS.
  std::optional<int> run(const std::string& keys, std::optional<std::uint64_t> esc_frame = {}) {
    host.type(keys);
    if (esc_frame) press_esc_at_frame(pc, *esc_frame);
    try {
      dravel_entry_point(pc);
    } catch (const ProgramTerminated& end) {
      return end.status;
    } catch (const RunStopped& stopped) {
      ADD_FAILURE() << stopped.reason;
    }
    return std::nullopt;
  }

  // What the stop order and the entry point give back, however the show ended;
  // `message` is what was printed after the restore.
  void expect_given_back(const std::string& message = "") {
    EXPECT_EQ(pc.pic.mask(), 0x00);
    EXPECT_EQ(pc.read16(0, 0x20), timer_vector_before.offset);
    EXPECT_EQ(pc.read16(0, 0x22), timer_vector_before.segment);
    EXPECT_EQ(pc.pit.channel0_divisor(), 65536u);
    EXPECT_EQ(pc.dos.arena().blocks_in_use(), 1u) << "only the program's own block";
    EXPECT_EQ(pc.dos.open_files(), 0u);
    EXPECT_EQ(pc.vga.mode(), 0x03);

    std::vector<std::uint8_t> expected = screen_before;
    for (std::size_t i = 0; i < message.size(); ++i)
      expected[2 * (80 * cursor_row + cursor_column + i)] = std::uint8_t(message[i]);
    std::vector<std::uint8_t> screen;
    for (std::uint16_t i = 0; i < 4000; ++i) screen.push_back(pc.read8(text_screen_segment, i));
    EXPECT_EQ(screen, expected);

    const bool printed = !message.empty();
    EXPECT_EQ(pc.bios.cursor_row(), printed ? cursor_row + 1 : cursor_row);
    EXPECT_EQ(pc.bios.cursor_column(), printed ? 0 : cursor_column);
    const std::string tail = printed ? message + "\r\n" : "Your Choise :";
    EXPECT_EQ(host.printed.substr(host.printed.size() - std::min(host.printed.size(), tail.size())), tail);
  }

  static constexpr std::uint8_t cursor_row = 7;
  static constexpr std::uint8_t cursor_column = 10;

  RunHost host;
  std::unique_ptr<Machine> machine;
  Machine& pc;
  std::vector<std::uint8_t> screen_before;
  FarPointer timer_vector_before;

 private:
  static MachineConfig with_data(MachineConfig config, const TempDirectory& data) {
    config.data_directory = data.path();
    return config;
  }
};

class ShowRunTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::write_fixture_show(data, paced_module()); }
  TempDirectory data;
};

TEST_F(ShowRunTest, TheWholeShowFollowsTheMusicToItsEnd) {
  WholeRun run(data);

  EXPECT_EQ(run.run("11"), 0);

  run.expect_given_back();
  // Mode sets: the loading; the scroller; the phone list; the credits; text again.
  ASSERT_EQ(run.host.modes, (std::vector<std::uint8_t>{0x13, 0x12, 0x13, 0x13, 0x12, 0x13, 0x03}));
  const auto& at = run.host.mode_frames;
  const double title_fade_frames = 302;
  EXPECT_NEAR(double(at[1]), 0.44 * frames_per_second + title_fade_frames, 4.0) << "scroller";
  EXPECT_NEAR(double(at[3]), 6.0 * frames_per_second, 2.0) << "phone list, at the 34th note";
  EXPECT_NEAR(double(at[4]), 9.0 * frames_per_second + 120 + 63, 3.0) << "credits, after the hide and dimming";
  EXPECT_NEAR(double(at[6]), 13.0 * frames_per_second + 60, 3.0) << "the end, after the credits' fade";
}

// Esc in each scene: text mode comes back at once in scenes 1 to 3, after the
// 60-frame fade in scene 4; the exit status is 0 either way.
struct EscCase {
  const char* name;
  std::uint64_t esc_frame;
  std::size_t modes_before_exit;
  std::uint64_t exit_frame;
  bool held = false;  // pressed and not let go, rather than a tap of one frame
};

void PrintTo(const EscCase& c, std::ostream* out) { *out << c.name; }

class ShowEscTest : public ShowRunTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(ShowEscTest, EndsTheShowAndGivesEverythingBack) {
  const EscCase& c = GetParam();
  WholeRun run(data);
  if (c.held) {
    run.host.on_retrace = [&](std::uint64_t frame, Machine& m) {
      if (frame == c.esc_frame) m.press_key({0x01, 0x1B}, m.now());
    };
  }

  EXPECT_EQ(run.run("26", c.held ? std::nullopt : std::optional(c.esc_frame)), 0);

  run.expect_given_back();
  ASSERT_EQ(run.host.modes.size(), c.modes_before_exit + 1);
  EXPECT_EQ(run.host.modes.back(), 0x03);
  EXPECT_NEAR(double(run.host.mode_frames.back()), double(c.exit_frame), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShowEscTest,
                         ::testing::Values(EscCase{"title", 10, 1, 10},
                                           EscCase{"held_through_the_title_fade_the_scroller_takes_it", 100, 3, 333,
                                                   true},
                                           EscCase{"scroller", 380, 3, 380}, EscCase{"phone_list", 590, 4, 590},
                                           EscCase{"credits_fade_out", 860, 6, 920}),
                         [](const ::testing::TestParamInfo<EscCase>& info) { return std::string(info.param.name); });

// A data file missing, too short or damaged, memory short, or no Sound Blaster:
// what the show started is stopped, the screen comes back, and then the message.
struct FailureCase {
  const char* name;
  const char* file;  // rewritten with `contents`, or removed when `remove`
  Bytes contents;
  bool remove;
  std::uint16_t memory_kib;
  std::uint16_t sound_blaster_base;
  const char* keys;
  int status;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ShowFailureTest : public ShowRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShowFailureTest, StopsRestoresTheScreenThenPrintsTheMessage) {
  const FailureCase& c = GetParam();
  if (c.remove)
    std::filesystem::remove(data.path() / c.file);
  else if (c.file)
    data.write(c.file, c.contents);
  WholeRun run(data, MachineConfig{.sound_blaster_base = c.sound_blaster_base, .memory_kib = c.memory_kib});

  EXPECT_EQ(run.run(c.keys, 30), c.status);

  run.expect_given_back(c.message);
}

Bytes truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes with_tail(Bytes bytes, std::size_t extra) {
  bytes.resize(bytes.size() + extra, 0xFF);
  return bytes;
}

const Bytes picture_file = testing::compress_picture(testing::fixture_picture());

// A stream whose last run carries the picture 245 bytes past its end.
Bytes overrunning_picture_file() {
  Bytes picture = testing::fixture_picture();
  picture.resize(picture.size() - 10);
  Bytes file = testing::compress_picture(picture);
  file.insert(file.end(), {0xFF, 255, 7});
  return file;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Failures, ShowFailureTest,
    ::testing::Values(
        FailureCase{"text_font_missing", "Dravel.004", {}, true, 640, 0x220, "11", exit_file_missing,
                    "Cannot open Dravel.004"},
        FailureCase{"picture_missing", "Dravel.003", {}, true, 640, 0x220, "11", exit_file_missing,
                    "Cannot open Dravel.003"},
        FailureCase{"scroll_font_missing", "Dravel.002", {}, true, 640, 0x220, "11", exit_file_missing,
                    "Cannot open Dravel.002"},
        FailureCase{"module_missing", "Dravel.005", {}, true, 640, 0x220, "11", exit_file_missing,
                    "Cannot open Dravel.005"},
        FailureCase{"text_font_short", "Dravel.004", Bytes(4095), false, 640, 0x220, "11", exit_file_damaged,
                    "Dravel.004 is too short"},
        FailureCase{"scroll_font_short", "Dravel.002", Bytes(100), false, 640, 0x220, "11", exit_file_damaged,
                    "Dravel.002 is too short"},
        FailureCase{"picture_stream_cut_short", "Dravel.003", truncated(picture_file, 30000), false, 640, 0x220,
                    "11", exit_file_damaged, "Dravel.003 is damaged"},
        FailureCase{"picture_stream_overruns", "Dravel.003", overrunning_picture_file(), false,
                    640, 0x220, "11", exit_file_damaged, "Dravel.003 is damaged"},
        FailureCase{"module_damaged", "Dravel.005", Bytes(600), false, 640, 0x220, "11", exit_file_damaged,
                    "Dravel.005 is damaged or too large"},
        FailureCase{"no_memory_for_the_first_picture_block", nullptr, {}, false, 128, 0x220, "11",
                    exit_out_of_memory, "Not enough memory for Dravel.003"},
        FailureCase{"no_memory_for_the_second_picture_block", nullptr, {}, false, 200, 0x220, "11",
                    exit_out_of_memory, "Not enough memory for Dravel.003"},
        FailureCase{"no_sound_blaster", nullptr, {}, false, 640, 0, "31", exit_no_sound_blaster,
                    "No SoundBlaster Detected !!!!!"},
        FailureCase{"picture_file_longer_than_the_read_is_fine", "Dravel.003", with_tail(picture_file, 70000),
                    false, 640, 0x220, "11", 0, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
// clang-format on

// The host ends the run while the show plays: the stop order and the restore still
// happen before the RunStopped goes on.
TEST_F(ShowRunTest, AHostEndingTheRunStillGetsTheStopOrder) {
  WholeRun run(data);
  run.host.on_retrace = [](std::uint64_t frame, Machine& m) {
    if (frame == 400) m.request_stop(9, "window closed");
  };
  run.host.type("11");

  EXPECT_THROW(dravel_entry_point(run.pc), RunStopped);

  run.expect_given_back();
}

// Ended while the Sound Blaster is still being looked for at its fourth base:
// the timer was never taken over, so only the memory goes back.
TEST_F(ShowRunTest, AHostEndingTheRunBeforePlaybackStartedLeavesTheTimerAlone) {
  WholeRun run(data, MachineConfig{.sound_blaster_base = 0x250});
  std::uint64_t end_frame = 0;
  run.host.on_retrace = [&](std::uint64_t frame, Machine& m) {
    if (frame == 8) {
      end_frame = frame;
      m.request_stop(9, "window closed");
    }
  };
  run.host.type("31");

  EXPECT_THROW(dravel_entry_point(run.pc), RunStopped);

  EXPECT_EQ(end_frame, 8u);
  EXPECT_EQ(run.host.modes, (std::vector<std::uint8_t>{0x13, 0x03})) << "no scene began";
  run.expect_given_back();
}

TEST_F(ShowRunTest, InputEndingDuringTheDialogueStillRestoresTheScreen) {
  WholeRun run(data);
  run.host.type("3");  // and no rate

  EXPECT_THROW(dravel_entry_point(run.pc), RunStopped);

  run.expect_given_back();
  EXPECT_EQ(run.host.modes, std::vector<std::uint8_t>{0x03});
}

}  // namespace
}  // namespace dravel
