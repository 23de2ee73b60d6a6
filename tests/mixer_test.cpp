#include "player/mixer.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "module_builder.hpp"
#include "player/row_sequencer.hpp"
#include "player_rig.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;
using testing::PlayerRig;

// Sample 1: byte i holds i (as unsigned, after loading), 300 bytes, loop 100 to 200.
// Sample 2: all 0xFF. Sample 3: all 0x00. Sample 4: looped from 10 to 20.
ModuleBuilder mixer_samples() {
  ModuleBuilder m;
  for (int i = 0; i < 300; ++i) m.samples[0].data.push_back(std::int8_t(i - 128));
  m.samples[0].loop_start_words = 50;
  m.samples[0].loop_length_words = 50;
  m.samples[1].data.assign(64, 0x7F);
  m.samples[2].data.assign(64, -128);
  m.samples[3].data.assign(64, 0);
  m.samples[3].loop_start_words = 5;
  m.samples[3].loop_length_words = 5;
  return m;
}

struct Mixer {
  PlayerRig rig;
  PlayerData& p;
  Mixer() : p(*rig.player) {
    EXPECT_EQ(rig.load(mixer_samples().bytes()), 0);
    rig.pc->cli();
    p.row_countdown = 0xFFFF;  // no row during the test
  }
  std::uint8_t mix() {
    mix_sample(*rig.pc, p);
    return p.output_sample;
  }
  void play(int channel, std::uint16_t sample_number, std::uint16_t step, std::uint16_t volume) {
    ChannelState& c = p.channels[channel];
    c.sample = std::uint16_t((sample_number - 1) * 2);
    c.step = step;
    c.position = 0;
    c.volume_table = std::uint16_t(volume * 256);
  }
  std::uint16_t offset(int channel) const { return std::uint16_t(p.channels[channel].position >> 8); }
};

TEST(Mixer, SilentChannelsGiveTheZeroLevel) {
  PlayerRig rig;  // nothing loaded: every channel at step 0 through table 0
  rig.pc->cli();
  rig.player->row_countdown = 100;
  for (int i = 0; i < 10; ++i) {
    mix_sample(*rig.pc, *rig.player);
    EXPECT_EQ(rig.player->output_sample, 0x80);
  }
}

TEST(Mixer, LoopEndIsPlayedAndOneMoreStepBeforeTheReturn) {
  Mixer m;
  m.play(0, 1, 0x0100, 64);
  m.p.channels[0].position = 198 << 8 | 0x40;
  std::vector<std::uint16_t> offsets;
  for (int i = 0; i < 5; ++i) {
    m.mix();
    offsets.push_back(m.offset(0));
  }
  EXPECT_EQ(offsets, (std::vector<std::uint16_t>{199, 200, 201, 100, 101}));
  EXPECT_EQ(m.p.channels[0].position & 0xFF, 0x40u) << "the return keeps the fraction";
  int calls = 2;  // this pass so far: the return to 100, then 101
  while (m.mix(), m.offset(0) != 100) ++calls;
  EXPECT_EQ(calls, 102) << "one pass of the loop, return to return";
}

TEST(Mixer, StepIsEightDotEightFixedPoint) {
  Mixer m;
  m.play(0, 1, 0x0080, 64);
  std::vector<std::uint16_t> offsets;
  for (int i = 0; i < 7; ++i) {
    m.mix();
    offsets.push_back(m.offset(0));
  }
  EXPECT_EQ(offsets, (std::vector<std::uint16_t>{0, 1, 1, 2, 2, 3, 3}));

  m.play(1, 1, 0x0250, 64);
  m.mix();
  EXPECT_EQ(m.offset(1), 2) << "the first byte after a note start is at step >> 8";
}

TEST(Mixer, FourChannelsAddedAndShifted) {
  struct Case {
    std::array<std::uint16_t, 4> samples;  // 0: silent channel
    std::uint8_t expected;
  } cases[] = {
      {{2, 2, 2, 2}, 0xFF},
      {{3, 3, 3, 3}, 0x00},
      {{2, 0, 0, 0}, 159},
      {{2, 3, 0, 0}, 0x7F},
  };
  for (const Case& c : cases) {
    Mixer m;
    for (int ch = 0; ch < 4; ++ch)
      if (c.samples[ch] != 0) m.play(ch, c.samples[ch], 0x0100, 64);
    EXPECT_EQ(m.mix(), c.expected);
  }
}

// A sample that does not loop, silent but for its last byte (0xFF after loading), at
// volume 64 on channel 0 alone: once the end is reached every output is 159.
TEST(Mixer, ASampleThatDoesNotLoopHoldsItsLastLevel) {
  struct Case {
    std::uint16_t length;
    std::uint8_t rate_khz, note;
  } cases[] = {
      {64, 8, 32},    {64, 8, 35},    {64, 7, 32}, {64, 7, 35},  // the highest steps overshoot the most
      {65534, 8, 35}, {65534, 7, 35},                            // the read point passes 65,535
  };
  for (const Case& c : cases) {
    ModuleBuilder module;
    module.samples[0].data.assign(c.length, 0);
    module.samples[0].data.back() = 0x7F;
    PlayerRig rig;
    ASSERT_EQ(rig.load(module.bytes(), c.rate_khz), 0);
    rig.pc->cli();
    PlayerData& p = *rig.player;
    p.row_countdown = 0xFFFF;
    ChannelState& channel = p.channels[0];
    channel.step = p.step_table[c.note];
    channel.position = std::uint32_t(c.length - 8) << 8;
    channel.volume_table = 64 * 256;
    bool at_end = false;
    int not_held = 0;
    for (int i = 0; i < 2000; ++i) {
      mix_sample(*rig.pc, p);
      at_end = at_end || p.output_sample == 159;
      if (at_end) not_held += p.output_sample != 159;
    }
    EXPECT_TRUE(at_end) << "length " << c.length << " at " << int(c.rate_khz) << " kHz, note " << int(c.note);
    EXPECT_EQ(not_held, 0) << "length " << c.length << " at " << int(c.rate_khz) << " kHz, note " << int(c.note);
  }
}

TEST(Mixer, SwitchedSampleKeepsTheOffsetUntilPastItsLoop) {
  Mixer m;
  m.play(0, 1, 0x0100, 64);
  m.p.channels[0].position = 50 << 8;
  m.mix();
  EXPECT_EQ(m.offset(0), 51);
  m.p.channels[0].sample = 3 * 2;  // sample 4 loops from 10 to 20
  m.mix();
  EXPECT_EQ(m.offset(0), 10);
  m.mix();
  EXPECT_EQ(m.offset(0), 11);
}

TEST(Mixer, ASampleOfLengthZeroIsSilent) {
  ModuleBuilder module = mixer_samples();
  module.cell(0, 0, 0) = {428, 5, 0, 0};  // sample 5 is empty
  module.samples[4].volume = 64;
  PlayerRig rig;
  ASSERT_EQ(rig.load(module.bytes()), 0);
  rig.player->OutputDevice = 0x378;
  ASSERT_TRUE(start_playback(*rig.pc, *rig.player));
  rig.pc->cli();
  for (int i = 0; i < 100; ++i) {
    mix_sample(*rig.pc, *rig.player);
    ASSERT_EQ(rig.player->output_sample, 0x80) << i;
  }
  EXPECT_EQ(rig.player->channels[0].volume_table, 64 * 256) << "the note did start";
}

// A read point past the first MiB wraps to its start, as the 8086's address does.
TEST(Mixer, TheReadPointWrapsAtOneMebibyte) {
  Mixer m;
  m.play(0, 1, 0x0100, 64);
  m.p.samples.block[0] = 0xFFFF;
  m.p.channels[0].position = 0x0F << 8;  // the first read at offset 0x10: linear 0x100000
  m.rig.pc->memory.write8({0, 0}, 0xFF);
  m.rig.pc->memory.write8({0, 1}, 0x00);
  EXPECT_EQ(m.mix(), 159);
  EXPECT_EQ(m.mix(), 96);
}

TEST(Mixer, SendsEndOfInterruptAndRunsTheRowWhenItsTimeIsUp) {
  ModuleBuilder module = mixer_samples();
  module.cell(0, 0, 0) = {0, 0, 0xF, 0};  // rows of 65,536 samples
  PlayerRig rig;
  ASSERT_EQ(rig.load(module.bytes()), 0);
  rig.player->OutputDevice = 0x378;
  ASSERT_TRUE(start_playback(*rig.pc, *rig.player));
  rig.pc->cli();
  rig.pc->set_tracing(true);
  mix_sample(*rig.pc, *rig.player);
  EXPECT_EQ(rig.pc->trace().back().port, 0x20);
  EXPECT_EQ(rig.pc->trace().back().value, 0x20);
  EXPECT_EQ(rig.player->row, 1) << "the first call decodes row 0";
  rig.pc->set_tracing(false);
  for (int i = 0; i < 65535; ++i) mix_sample(*rig.pc, *rig.player);
  EXPECT_EQ(rig.player->row, 1);
  mix_sample(*rig.pc, *rig.player);
  EXPECT_EQ(rig.player->row, 2);
}

TEST(VolumeTables, FollowTheRoundingRule) {
  PlayerData p;
  build_volume_tables(p);
  const auto entry = [&](int v, int s) { return p.volume_tables[v * 256 + s]; };
  struct Check {
    int table, byte, value;
  } checks[] = {
      {1, 0, 126},    {1, 32, 126},   {1, 96, 128}, {1, 160, 128},  {1, 224, 130},  {1, 255, 130},
      {32, 0, 64},    {32, 1, 64},    {32, 2, 65},  {32, 3, 66},    {32, 127, 128}, {32, 129, 128},
      {32, 254, 191}, {32, 255, 192}, {48, 1, 33},  {48, 255, 223}, {63, 0, 2},     {63, 255, 253},
  };
  for (const Check& c : checks) EXPECT_EQ(entry(c.table, c.byte), c.value) << c.table << " " << c.byte;

  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  for (int v = 0; v <= 64; ++v)
    for (int s = 0; s < 256; ++s) ASSERT_EQ(entry(v, s), 128 + std::nearbyint((s - 128) * v / 64.0)) << v << " " << s;
}

}  // namespace
}  // namespace dravel
