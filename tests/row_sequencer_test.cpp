#include "player/row_sequencer.hpp"

#include <gtest/gtest.h>

#include "module_builder.hpp"
#include "player_rig.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;
using testing::ModuleSample;
using testing::PlayerRig;

constexpr std::uint16_t c2 = 428;  // note 13
constexpr std::uint16_t a2 = 254;  // note 22

ModuleBuilder two_samples() {
  ModuleBuilder m;
  m.samples[0].data.assign(64, 10);
  m.samples[0].volume = 40;
  m.samples[1].data.assign(128, 20);
  m.samples[1].volume = 50;
  return m;
}

// Loads the module and sets the sequencer's start values as the show's start does,
// with the timer's interrupts kept off so the test runs the rows itself.
struct Sequencer {
  PlayerRig rig;
  PlayerData& p;

  explicit Sequencer(const ModuleBuilder& m, std::uint8_t rate_khz = 8) : p(*rig.player) {
    EXPECT_EQ(rig.load(m.bytes(), rate_khz), 0);
    p.OutputDevice = 0x378;
    EXPECT_TRUE(start_playback(*rig.pc, p));
    rig.pc->cli();
  }
  void rows(int n) {
    for (int i = 0; i < n; ++i) play_row(*rig.pc, p);
  }
  // The pattern and row the next play_row decodes.
  std::pair<int, int> next() const { return {p.row_pointer / 1024, p.row_pointer % 1024 / 16}; }
};

TEST(RowSequencer, NoteStartsTheSampleAtItsStepAndDefaultVolume) {
  ModuleBuilder m = two_samples();
  m.cell(0, 0, 0) = {c2, 2, 0, 0};
  m.cell(0, 1, 0) = {a2, 0, 0, 0};  // note without a sample number: same sample
  Sequencer s(m);
  s.rows(1);
  const ChannelState& c = s.p.channels[0];
  EXPECT_EQ(c.step, note_frequency_table[13]);
  EXPECT_EQ(c.sample, 2);
  EXPECT_EQ(c.volume, 50);
  EXPECT_EQ(c.volume_table, 50 * 256);
  s.p.channels[0].position = 0x1234;
  s.rows(1);
  EXPECT_EQ(c.step, note_frequency_table[22]);
  EXPECT_EQ(c.sample, 2);
  EXPECT_EQ(c.position, 0u);
  EXPECT_EQ(c.volume, 50);
}

TEST(RowSequencer, SampleNumberWithoutNoteSwitchesSampleOnly) {
  ModuleBuilder m = two_samples();
  m.cell(0, 0, 2) = {c2, 1, 0, 0};
  m.cell(0, 1, 2) = {0, 2, 0, 0};
  Sequencer s(m);
  s.rows(1);
  ChannelState& c = s.p.channels[2];
  c.position = 0x4321;
  s.rows(1);
  EXPECT_EQ(c.sample, 2);
  EXPECT_EQ(c.position, 0x4321u);
  EXPECT_EQ(c.step, note_frequency_table[13]);
  EXPECT_EQ(c.volume, 40) << "volume stays the first sample's";
  EXPECT_EQ(c.volume_table, 40 * 256);
}

TEST(RowSequencer, VolumeEffects) {
  struct Case {
    const char* what;
    std::uint16_t period;
    std::uint8_t effect, param;
    std::uint16_t volume, table;
  } cases[] = {
      {"note with C10", c2, 0xC, 0x10, 16, 16},
      {"note with A", c2, 0xA, 0x00, 40, 40},
      {"A alone silences, level kept", 0, 0xA, 0x00, 64, 0},
      {"C alone", 0, 0xC, 0x05, 5, 5},
      {"C above 64", 0, 0xC, 0x99, 64, 64},
      {"note with C00", c2, 0xC, 0x00, 0, 0},
  };
  for (const Case& k : cases) {
    ModuleBuilder m = two_samples();
    m.cell(0, 0, 3) = {c2, 1, 0xC, 64};
    m.cell(0, 1, 3) = {k.period, 0, k.effect, k.param};
    Sequencer s(m);
    s.rows(2);
    EXPECT_EQ(s.p.channels[3].volume, k.volume) << k.what;
    EXPECT_EQ(s.p.channels[3].volume_table, k.table * 256) << k.what;
  }
}

TEST(RowSequencer, OtherEffectsAreOnlyStored) {
  for (std::uint8_t effect : {0x0, 0x1, 0x4, 0x9, 0xB, 0xE}) {
    ModuleBuilder m = two_samples();
    m.song_length = 2;
    m.orders[1] = 1;
    m.cell(0, 0, 0) = {c2, 1, 0, 0};
    m.cell(0, 1, 0) = {0, 0, effect, 0x01};
    Sequencer s(m);
    s.rows(1);
    const ChannelState before = s.p.channels[0];
    const std::uint16_t row_length = s.p.row_length;
    s.rows(1);
    const ChannelState& c = s.p.channels[0];
    EXPECT_EQ(c.effect, effect);
    EXPECT_EQ(c.param, 1);
    EXPECT_EQ(c.step, before.step);
    EXPECT_EQ(c.volume_table, before.volume_table);
    EXPECT_EQ(s.p.row_length, row_length);
    EXPECT_EQ(s.next(), std::make_pair(0, 2)) << "B jumps nowhere";
  }
}

TEST(RowSequencer, PatternBreakGoesToRowZeroOfTheNextOrderOnce) {
  ModuleBuilder m = two_samples();
  m.song_length = 3;
  m.orders[0] = 2;
  m.orders[1] = 0;
  m.orders[2] = 1;
  m.cell(2, 4, 0) = {0, 0, 0xD, 0x20};
  m.cell(2, 4, 3) = {0, 0, 0xD, 0x00};
  m.cell(0, 63, 1) = {0, 0, 0xD, 0};
  Sequencer s(m);
  EXPECT_EQ(s.next(), std::make_pair(2, 0));
  s.rows(5);
  EXPECT_EQ(s.next(), std::make_pair(0, 0)) << "one break for two channels, parameter ignored";
  EXPECT_EQ(s.p.order_position, 1);
  s.rows(64);
  EXPECT_EQ(s.next(), std::make_pair(1, 0)) << "a break on row 63 is the pattern's end";
  EXPECT_EQ(s.p.order_position, 2);
}

TEST(RowSequencer, SpeedSetsTheRowLength) {
  ModuleBuilder m = two_samples();
  m.cell(0, 0, 0) = {0, 0, 0xF, 3};
  m.cell(0, 0, 2) = {0, 0, 0xF, 2};  // the later channel holds
  m.cell(0, 1, 1) = {0, 0, 0xF, 0};
  m.cell(0, 2, 1) = {0, 0, 0xF, 6};
  m.cell(0, 3, 1) = {0, 0, 0xF, 132};
  Sequencer s(m, 25);
  EXPECT_EQ(s.p.row_length, 3000) << "six ticks of 1/50 s at 25 kHz";
  s.rows(1);
  EXPECT_EQ(s.p.row_length, 1000);
  EXPECT_EQ(s.p.row_countdown, 1000) << "the row it stands on already";
  s.rows(1);
  EXPECT_EQ(s.p.row_length, 0);
  s.rows(1);
  EXPECT_EQ(s.p.row_length, 3000);
  s.rows(1);
  EXPECT_EQ(s.p.row_length, std::uint16_t(132 * 500));
}

TEST(RowSequencer, NoteCounterCountsRowsWithANoteOnChannelOne) {
  ModuleBuilder m = two_samples();
  m.cell(0, 0, 1) = {c2, 1, 0, 0};
  m.cell(0, 1, 1) = {a2, 0, 0xC, 0};
  m.cell(0, 2, 1) = {0, 2, 0, 0};    // sample only
  m.cell(0, 3, 1) = {113, 1, 0, 0};  // B-3: no note
  m.cell(0, 4, 0) = {c2, 1, 0, 0};   // other channels
  m.cell(0, 4, 2) = {c2, 1, 0, 0};
  m.cell(0, 4, 3) = {c2, 1, 0, 0};
  m.cell(0, 5, 1) = {856, 0, 0, 0};
  Sequencer s(m);
  s.p.NoteCounter = 0xFFFF;
  s.rows(1);
  EXPECT_EQ(s.p.NoteCounter, 0) << "wraps";
  s.rows(5);
  EXPECT_EQ(s.p.NoteCounter, 2);
}

// The song goes on at the restart position if it is below 120 and inside the song,
// else at the top.
TEST(RowSequencer, OrderListRestarts) {
  struct Case {
    std::uint8_t song_length, restart, expected;
  } cases[] = {
      {3, 127, 0}, {3, 1, 1},       {3, 2, 2},     {3, 3, 0},     {3, 119, 0},
      {1, 0, 0},   {125, 119, 119}, {125, 120, 0}, {125, 124, 0}, {128, 127, 0},
  };
  for (const Case& c : cases) {
    ModuleBuilder m = two_samples();
    m.song_length = c.song_length;
    m.restart_position = c.restart;
    for (std::size_t i = 0; i < c.song_length; ++i) m.orders[i] = std::uint8_t(i % 63);
    Sequencer s(m);
    s.rows(64 * c.song_length);
    EXPECT_EQ(s.p.order_position, c.expected) << int(c.song_length) << ", restart " << int(c.restart);
    EXPECT_EQ(s.next(), std::make_pair(int(m.orders[c.expected]), 0))
        << int(c.song_length) << ", restart " << int(c.restart);
  }
}

TEST(RowSequencer, NothingIsDecodedWithoutAModule) {
  PlayerRig rig;
  PlayerData& p = *rig.player;
  p.row_length = 960;
  play_row(*rig.pc, p);
  EXPECT_EQ(p.row_countdown, 960);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.channels[0].volume_table, 0);
}

}  // namespace
}  // namespace dravel
