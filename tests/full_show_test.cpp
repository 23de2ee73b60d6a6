// The whole show with the shipped data, in virtual time: every scene is reached
// in order and the show ends by itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "show/entry_point.hpp"
#include "show_fixture.hpp"

namespace dravel {
namespace {

// Remembers when each mode was set; stops a show that does not end.
class TimelineHost : public testing::GuardedHost {
 public:
  const Machine* pc = nullptr;
  std::vector<std::pair<std::uint8_t, double>> mode_times;
  void mode_set(std::uint8_t mode) override {
    if (pc) mode_times.emplace_back(mode, double(pc->now()) / double(ticks_per_second));
  }
};

struct ShowRun {
  int status = -1;
  std::vector<std::pair<std::uint8_t, double>> modes;
};

ShowRun run_show(const std::string& keys, MachineConfig config = {}) {
  TimelineHost host;
  host.type(keys);
  config.data_directory = DRAVEL_DATA_DIR;
  auto pc = std::make_unique<Machine>(config, host);
  host.pc = pc.get();
  ShowRun run;
  try {
    dravel_entry_point(*pc);
  } catch (const ProgramTerminated& t) {
    run.status = t.status;
  } catch (const RunStopped&) {
    // The runaway guard stopped it and has failed the test; status stays -1.
  }
  run.modes = host.mode_times;
  return run;
}

TEST(FullShow, ReachesEveryScene_InOrder_AndEndsByItself) {
  // Sound Blaster at 25 kHz, and the parallel port at 8 kHz: the fastest and the
  // slowest sample clocks.
  for (const char* keys : {"36", "11"}) {
    SCOPED_TRACE(keys);
    const ShowRun run = run_show(keys);
    EXPECT_EQ(run.status, 0);
    // Title (0x13), scroller (0x12 then 0x13 made planar), phone list (0x13),
    // credits (0x12, 0x13), text mode again.
    std::vector<std::uint8_t> modes;
    for (auto [mode, at] : run.modes) modes.push_back(mode);
    EXPECT_EQ(modes, (std::vector<std::uint8_t>{0x13, 0x12, 0x13, 0x13, 0x12, 0x13, 0x03}));
    ASSERT_EQ(run.modes.size(), 7u);
    const double scroller_at = run.modes[1].second;
    const double phone_at = run.modes[3].second;
    const double credits_at = run.modes[4].second;
    const double end_at = run.modes[6].second;
    EXPECT_GT(scroller_at, 20.0) << "thirteen title lines at a readable pace, then the fade";
    EXPECT_LT(scroller_at, 45.0);
    EXPECT_GT(phone_at - scroller_at, 60.0) << "the scroller shows its text";
    EXPECT_GT(credits_at - phone_at, 4.0);
    EXPECT_GT(end_at - credits_at, 3.0);
    EXPECT_LT(end_at, 180.0) << "the credits end before the song loops";
  }
}

}  // namespace
}  // namespace dravel
