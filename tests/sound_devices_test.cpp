#include <gtest/gtest.h>

#include <vector>

#include "platform/audio_path.hpp"
#include "platform/lpt_dac.hpp"
#include "platform/machine.hpp"
#include "platform/pc_speaker.hpp"
#include "platform/sound_blaster.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

constexpr Ticks us = ticks_per_microsecond;
constexpr Ticks clock = ticks_per_pit_clock;

// The mean of rendered PCM over [from, to) host samples.
double mean(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += pcm[i];
  return sum / double(to - from);
}

TEST(SoundBlaster, ResetAnswersAfterTheRealisticDelay) {
  AudioPath audio;
  SoundBlaster dsp(audio);
  const Ticks t0 = 1000 * us;
  EXPECT_NE(dsp.read(0x0A, t0), 0xAA);
  dsp.write(0x06, 1, t0);
  dsp.write(0x06, 0, t0 + us);
  const Ticks answer = t0 + us + SoundBlaster::reset_answer_ticks;
  EXPECT_EQ(dsp.stable_until(0x0A, t0 + 2 * us), answer);
  EXPECT_NE(dsp.read(0x0A, answer - 1), 0xAA);
  EXPECT_EQ(dsp.read(0x0E, answer - 1) & 0x80, 0);
  EXPECT_EQ(dsp.read(0x0E, answer) & 0x80, 0x80) << "data waiting";
  EXPECT_EQ(dsp.read(0x0A, answer), 0xAA);
  EXPECT_EQ(dsp.read(0x0E, answer) & 0x80, 0) << "taken";
  EXPECT_EQ(dsp.stable_until(0x0A, answer), answer) << "settled: no promise";
  EXPECT_EQ(SoundBlaster::reset_answer_ticks, 100 * us);
}

TEST(SoundBlaster, AnAnswerGivenStaysReadableThroughASecondReset) {
  AudioPath audio;
  SoundBlaster dsp(audio);
  const Ticks answer = 2 * us + SoundBlaster::reset_answer_ticks;
  dsp.write(0x06, 1, us);
  dsp.write(0x06, 0, 2 * us);
  // The answer is due but unread when the program resets the card again.
  dsp.write(0x06, 1, answer + 10 * us);
  dsp.write(0x06, 0, answer + 11 * us);
  EXPECT_EQ(dsp.read(0x0A, answer + 20 * us), 0xAA) << "the first answer, still latched";
  EXPECT_EQ(dsp.read(0x0E, answer + 20 * us) & 0x80, 0) << "not new data";
  EXPECT_EQ(dsp.read(0x0E, answer + 11 * us + SoundBlaster::reset_answer_ticks) & 0x80, 0x80) << "the second";
  EXPECT_EQ(dsp.read(0x0A, answer + 11 * us + SoundBlaster::reset_answer_ticks), 0xAA);
}

TEST(SoundBlaster, BusyBitAfterEachWriteAndDirectDac) {
  AudioPath audio;
  SoundBlaster dsp(audio);
  const Ticks t = 50 * us;
  EXPECT_EQ(dsp.read(0x0C, t) & 0x80, 0);
  dsp.write(0x0C, 0xD1, t);
  EXPECT_TRUE(dsp.speaker_on());
  EXPECT_EQ(dsp.read(0x0C, t + 1) & 0x80, 0x80);
  EXPECT_EQ(dsp.stable_until(0x0C, t + 1), t + SoundBlaster::busy_ticks);
  EXPECT_EQ(dsp.read(0x0C, t + SoundBlaster::busy_ticks) & 0x80, 0);
  EXPECT_GE(SoundBlaster::busy_ticks, 1 * us);
  EXPECT_LE(SoundBlaster::busy_ticks, 10 * us);

  dsp.write(0x0C, 0x10, t + 10 * us);
  EXPECT_EQ(dsp.dac(), 0x80);
  dsp.write(0x0C, 0x10, t + 20 * us);  // the data byte, though it is 0x10
  EXPECT_EQ(dsp.dac(), 0x10);
  dsp.write(0x0C, 0x10, t + 30 * us);
  dsp.write(0x0C, 0xC3, t + 40 * us);
  EXPECT_EQ(dsp.dac(), 0xC3);
}

TEST(SoundBlaster, ResetForgetsTheCommandAndIgnoresBytesWhileHeld) {
  AudioPath audio;
  SoundBlaster dsp(audio);
  const Ticks t = 50 * us;
  dsp.write(0x0C, 0x10, t);  // a level is due next
  dsp.write(0x06, 1, t + 10 * us);
  dsp.write(0x0C, 0x55, t + 20 * us);
  EXPECT_EQ(dsp.dac(), 0x80) << "ignored while held";
  EXPECT_EQ(dsp.read(0x0C, t + 20 * us + 1) & 0x80, 0) << "and not busy";
  dsp.write(0x06, 0, t + 30 * us);
  dsp.write(0x0C, 0x10, t + 40 * us);
  EXPECT_EQ(dsp.dac(), 0x80) << "a command again, not the forgotten level";
  dsp.write(0x0C, 0x33, t + 50 * us);
  EXPECT_EQ(dsp.dac(), 0x33);
}

TEST(SoundBlaster, DacIsHeardOnlyWithTheSpeakerOn) {
  AudioPath audio;
  audio.enable(true);
  SoundBlaster dsp(audio);
  std::vector<std::int16_t> pcm;
  const Ticks ms = ticks_per_second / 1000;
  audio.render_until(0, pcm);
  dsp.write(0x0C, 0x10, 0);
  dsp.write(0x0C, 0xFF, 10 * us);
  dsp.write(0x0C, 0xD1, 10 * ms);
  dsp.write(0x06, 1, 20 * ms);  // a reset mutes it again
  audio.render_until(30 * ms, pcm);
  ASSERT_EQ(pcm.size(), 1440u);
  EXPECT_EQ(mean(pcm, 0, 480), 0);
  EXPECT_NEAR(mean(pcm, 500, 960), AudioPath::dac_level(0xFF), 1);
  EXPECT_NEAR(mean(pcm, 1000, 1440), 0, 1);
}

TEST(LptDac, ByteIsTheLevel) {
  AudioPath audio;
  audio.enable(true);
  LptDac dac(audio);
  EXPECT_EQ(dac.read(), 0x80);
  std::vector<std::int16_t> pcm;
  audio.render_until(0, pcm);
  dac.write(0x00, 0);
  dac.write(0xC0, ticks_per_second / 100);
  audio.render_until(ticks_per_second / 50, pcm);
  EXPECT_EQ(dac.read(), 0xC0);
  ASSERT_EQ(pcm.size(), 960u);
  EXPECT_EQ(pcm[400], -32768);
  EXPECT_EQ(pcm[900], 0x40 * 256);
}

struct Speaker : ::testing::Test {
  testing::TestHost host;
  Machine pc{MachineConfig{}, host};
  // Programs channel 2 as the player does: mode 0, then the count low and high.
  void one_shot(std::uint16_t count) {
    pc.out8(0x43, 0xB0);
    pc.out8(0x42, std::uint8_t(count));
    pc.out8(0x42, std::uint8_t(count >> 8));
  }
  bool output_high() { return (pc.in8(0x61) & 0x20) != 0; }
};

TEST_F(Speaker, ModeZeroGoesLowAtTheControlWordAndHighWhenTheCountRunsOut) {
  pc.out8(0x61, 0x03);
  pc.out8(0x43, 0xB0);
  EXPECT_FALSE(pc.speaker.output_high(pc.now()));
  pc.advance_to(pc.now() + 1000 * us);
  EXPECT_FALSE(pc.speaker.output_high(pc.now())) << "no count yet";
  pc.out8(0x42, 0x81);
  pc.out8(0x42, 0x00);
  const Ticks loaded = pc.now();
  EXPECT_FALSE(pc.speaker.output_high(loaded + 0x81 * clock - 1));
  EXPECT_TRUE(pc.speaker.output_high(loaded + 0x81 * clock));
  pc.advance_to(loaded + 0x81 * clock);
  EXPECT_TRUE(output_high());

  one_shot(0);  // 65,536 clocks
  EXPECT_FALSE(pc.speaker.output_high(pc.now() + 65535 * clock));
  EXPECT_TRUE(pc.speaker.output_high(pc.now() + 65536 * clock));
}

TEST_F(Speaker, GateLowHoldsTheCount) {
  pc.out8(0x61, 0x02);  // cone on, gate off
  one_shot(100);
  const Ticks loaded = pc.now();
  pc.advance_to(loaded + 500 * clock);
  EXPECT_FALSE(output_high());
  pc.out8(0x61, 0x03);
  const Ticks gate = pc.now();
  EXPECT_FALSE(pc.speaker.output_high(gate + 99 * clock));
  EXPECT_TRUE(pc.speaker.output_high(gate + 100 * clock));
  EXPECT_EQ(pc.in8(0x61) & 0x0F, 0x03);

  // A running count pauses while the gate is low and goes on with what was left.
  one_shot(100);
  const Ticks started = pc.now();
  pc.advance_to(started + 30 * clock);
  pc.out8(0x61, 0x02);
  const Ticks left = started + 100 * clock - pc.now();
  pc.advance_to(pc.now() + 500 * clock);
  EXPECT_FALSE(output_high());
  pc.out8(0x61, 0x03);
  const Ticks resumed = pc.now();
  EXPECT_FALSE(pc.speaker.output_high(resumed + left - 1));
  EXPECT_TRUE(pc.speaker.output_high(resumed + left));
}

TEST_F(Speaker, PulseWidthIsHeardAsItsMean) {
  pc.audio.enable(true);
  pc.out8(0x61, 0x03);
  std::vector<std::int16_t> pcm;
  pc.audio.render_until(pc.now(), pcm);
  // 7 kHz pulses, low for a quarter of each period.
  const Ticks period = 170 * clock;
  for (int i = 0; i < 700; ++i) {
    pc.advance_to(Ticks(i) * period + 1000 * us);
    one_shot(42);
  }
  pc.audio.render_until(pc.now(), pcm);
  ASSERT_GT(pcm.size(), 4000u);
  // The two count bytes after the control word keep it low for 2 us more.
  const double low = (42 * clock + 2 * us) / double(period);
  EXPECT_NEAR(mean(pcm, 500, 4500) / PcSpeaker::high_level, 1 - low, 0.003);
  pc.out8(0x61, 0x00);
  pc.advance_to(pc.now() + 10000 * us);
  pcm.clear();
  pc.audio.render_until(pc.now(), pcm);
  EXPECT_EQ(pcm.back(), 0) << "the cone at rest";
}

}  // namespace
}  // namespace dravel
