// A run sent back to a frame is the same run: the replay from power-on gives the
// dialogue its keys again and the keyboard the keys sent at each retrace, and
// the front end sees nothing of it (no text twice, no frame twice).

#include "host/runs/seekable_run.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "golden_hash.hpp"
#include "host/runs/show_survey.hpp"
#include "host/runs/time_control.hpp"
#include "platform/scan_codes.hpp"
#include "show/entry_point.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

constexpr std::uint64_t esc_frame = 500;  // in the title scene, which ends at once

MachineConfig config() {
  MachineConfig c;
  c.data_directory = DRAVEL_DATA_DIR;
  return c;
}

struct RunRecord {
  std::string printed;
  std::vector<std::uint64_t> frames_presented;
  std::map<std::uint64_t, std::string> frame_hashes;
  std::uint64_t end_frame = 0;
  Ticks end_time = 0;
};

// The dialogue answered "36"; Esc pressed by the front end at `esc_frame`; every
// frame hashed. `seek` is asked for at a live retrace, once.
RunRecord run(std::optional<std::pair<std::uint64_t, std::uint64_t>> seek_at_to) {
  RunRecord record;
  testing::TestHost live;
  live.type("36");
  live.want_frame = [](std::uint64_t) { return true; };
  live.on_frame = [&](std::uint64_t n, const Frame& f) {
    record.frames_presented.push_back(n);
    testing::Fnv1a hash;
    hash.add_frame(f);
    record.frame_hashes[n] = hash.hex();
  };
  live.on_retrace = [](std::uint64_t n, Machine& pc) {
    if (n == esc_frame) pc.press_key({scan_esc, 0x1B}, pc.now());
    if (n == esc_frame + 1) pc.release_key({scan_esc, 0x1B}, pc.now());
  };
  bool sought = false;
  run_seekable(
      live, false, std::nullopt,
      [&](std::uint64_t n, Machine&, const ReplayingHost&) {
        if (seek_at_to && !sought && n == seek_at_to->first) {
          sought = true;
          throw SeekRequest{seek_at_to->second};
        }
      },
      [&](Host& host, bool) {
        auto pc = std::make_unique<Machine>(config(), host);
        try {
          dravel_entry_point(*pc);
        } catch (const ProgramTerminated&) {
        }
        record.end_frame = pc->frame_number();
        record.end_time = pc->now();
      });
  record.printed = live.printed;
  return record;
}

TEST(SeekableRun, AReplayIsTheSameRun) {
  const RunRecord reference = run(std::nullopt);
  ASSERT_LT(reference.end_frame, esc_frame + 10) << "Esc ends the title scene";
  ASSERT_NE(reference.printed.find("Select Sound Speed"), std::string::npos);

  const struct {
    const char* name;
    std::uint64_t at, to;
  } seeks[] = {
      {"back past the key", esc_frame, 300},                // the key is pressed again by the front end
      {"to just after the key", esc_frame, esc_frame + 1},  // the key is replayed
      {"forward", 100, 400},
  };
  for (const auto& seek : seeks) {
    SCOPED_TRACE(seek.name);
    const RunRecord sought = run(std::pair{seek.at, seek.to});
    EXPECT_EQ(sought.end_frame, reference.end_frame);
    EXPECT_EQ(sought.end_time, reference.end_time);
    EXPECT_EQ(sought.printed, reference.printed) << "the replayed dialogue prints nothing";
    // Frames up to the seek, then from the frame sought: none replayed to the front end.
    std::vector<std::uint64_t> expected;
    for (std::uint64_t n : reference.frames_presented)
      if (n <= seek.at) expected.push_back(n);
    for (std::uint64_t n : reference.frames_presented)
      if (n >= seek.to) expected.push_back(n);
    EXPECT_EQ(sought.frames_presented, expected);
    for (std::uint64_t n : sought.frames_presented)
      EXPECT_EQ(sought.frame_hashes.at(n), reference.frame_hashes.at(n)) << n;
  }
}

TEST(SeekableRun, ForgettingFromAFrameKeepsTheKeysBeforeIt) {
  RunInput input;
  input.add_waited_key({0x04, '3'});
  for (std::uint64_t frame : {10, 20, 20, 30}) input.add_sent_key(frame, {scan_esc, 0x1B});
  input.forget_from(20);
  ASSERT_EQ(input.sent_keys().size(), 1u);
  EXPECT_EQ(input.sent_keys()[0].frame, 10u);
  EXPECT_EQ(input.waited_keys().size(), 1u);
}

TEST(ShowSurvey, TheWholeShowAsTheHeadlessRunReportsIt) {
  RunInput input;
  for (char c : std::string("36")) input.add_waited_key({scan_code_for(c), std::uint8_t(c)});
  const ShowSurvey survey = survey_show(config(), input);
  EXPECT_EQ(survey.scene_starts, (std::vector<std::uint64_t>{0, 2026, 9808, 10785}));
  EXPECT_EQ(survey.frames, 11590u);

  // A scripted Esc (--esc-at) a little into the scroller ends the show there.
  RunInput stopped_at(2100);
  for (char c : std::string("36")) stopped_at.add_waited_key({scan_code_for(c), std::uint8_t(c)});
  const ShowSurvey stopped = survey_show(config(), stopped_at);
  EXPECT_EQ(stopped.scene_starts, (std::vector<std::uint64_t>{0, 2026}));
  EXPECT_GE(stopped.frames, 2100u);
  EXPECT_LT(stopped.frames, 2110u);
}

}  // namespace
}  // namespace dravel
