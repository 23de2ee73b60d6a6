#include "host/inspection/machine_snapshot.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scan_codes.hpp"
#include "show/entry_point.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

constexpr std::uint16_t row_bytes = 16;

// The show at 25 kHz on the Sound Blaster, followed retrace by retrace as the
// window's inspector follows it, and a snapshot taken in the scroller.
TEST(MachineSnapshot, ThePlayerAsTheShowRunsIt) {
  testing::TestHost host;
  host.type("36");
  MachineConfig config;
  config.data_directory = DRAVEL_DATA_DIR;
  auto pc = std::make_unique<Machine>(config, host);
  PlayingRow playing;
  std::array<WaveStrip, 31> waves{};
  MachineSnapshot s;
  int rows_checked = 0;
  host.on_retrace = [&](std::uint64_t frame, Machine& m) {
    const PlayerData player = read_player_data(m);
    const PlayingRow before = playing;
    playing.follow(player);
    // Inside a pattern the row playing is the one before the row queued.
    if (playing.row_pointer != before.row_pointer && player.row != 0 && before.queued_row_pointer != 0) {
      EXPECT_EQ(playing.row_pointer + row_bytes, player.row_pointer) << frame;
      ++rows_checked;
    }
    if (frame == 3000) {
      // A machine first seen here (after a seek) tells the same row inside a pattern.
      PlayingRow first_seen;
      first_seen.follow(player);
      if (player.row_pointer % 1024 != 0) {
        EXPECT_EQ(first_seen.row_pointer, playing.row_pointer);
      }
      take_snapshot(m, frame, playing, waves, s);
      m.request_stop(0, "enough");
    }
  };
  try {
    dravel_entry_point(*pc);
  } catch (const RunStopped&) {
  }
  EXPECT_GT(rows_checked, 100);
  EXPECT_EQ(s.frame, 3000u);
  EXPECT_EQ(s.player.PlaybackRate, 25);
  EXPECT_EQ(s.player.OutputDevice, 0x22C) << "the DSP's write port once the card is found";
  EXPECT_EQ(s.timer_divisor, 47u);
  EXPECT_EQ(s.pic_mask, 0xFE) << "only the timer during the show";
  EXPECT_EQ(s.sequencer[0x04] & 0x08, 0) << "the scroller's planar mode";
  EXPECT_EQ(s.playing_row_pointer, playing.row_pointer);
  const std::size_t row = s.playing_row_pointer % 1024;
  for (std::size_t i = 0; i < row_bytes; ++i)
    EXPECT_EQ(s.pattern[row + i], pc->memory.read8({s.player.pattern_block, std::uint16_t(s.playing_row_pointer + i)}));
  for (std::size_t channel = 0; channel < 4; ++channel) {
    const std::size_t entry = s.player.channels[channel].sample >> 1;
    EXPECT_EQ(s.waves[channel].block, s.player.samples.block[entry]);
    EXPECT_EQ(s.waves[channel].length, s.player.samples.length[entry]);
  }
  EXPECT_NE(s.waves[0].high, s.waves[0].low) << "a sample that is not silence";
}

}  // namespace
}  // namespace dravel
