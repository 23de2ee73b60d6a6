#include "platform/audio_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace dravel {
namespace {

constexpr std::uint64_t rate_hz = AudioPath::rate_hz;

// Host sample k ends here (the path starts at 0).
Ticks boundary(std::uint64_t k) {
  return k * (ticks_per_second / rate_hz) + k * (ticks_per_second % rate_hz) / rate_hz;
}

TEST(AudioPath, OffByDefaultAndThenSilent) {
  AudioPath audio;
  const std::size_t s = audio.add_source();
  EXPECT_FALSE(audio.enabled());
  audio.set_level(s, 1000, 0);
  std::vector<std::int16_t> pcm;
  audio.render_until(ticks_per_second, pcm);
  EXPECT_TRUE(pcm.empty());
}

TEST(AudioPath, SampleCountNeverDrifts) {
  AudioPath audio;
  audio.enable(true);
  const std::size_t s = audio.add_source();
  audio.set_level(s, 12000, 0);
  std::vector<std::int16_t> pcm;
  std::srand(7);
  Ticks t = 0;
  const Ticks end = 60 * ticks_per_second;
  while (t < end) {
    t = std::min(end, t + 1 + Ticks(std::rand()) % (ticks_per_second / 10));
    audio.render_until(t, pcm);
  }
  EXPECT_EQ(pcm.size(), 60 * rate_hz);
  EXPECT_EQ(pcm.back(), 12000);
}

TEST(AudioPath, EachHostSampleIsTheMeanOverItsPeriod) {
  AudioPath audio;
  audio.enable(true);
  const std::size_t a = audio.add_source();
  const std::size_t b = audio.add_source();
  std::vector<std::int16_t> pcm;
  audio.render_until(0, pcm);
  // Source a is high for the first quarter of every host period, b adds a constant.
  audio.set_level(b, -2000, 0);
  for (std::uint64_t k = 0; k < 2000; ++k) {
    audio.set_level(a, 16000, boundary(k));
    audio.set_level(a, 0, boundary(k) + (boundary(k + 1) - boundary(k)) / 4);
  }
  audio.render_until(boundary(2000), pcm);
  ASSERT_EQ(pcm.size(), 2000u);
  for (std::size_t k = 100; k < 2000; ++k) ASSERT_NEAR(pcm[k], 4000 - 2000, 1) << k;
}

TEST(AudioPath, ScheduledChangeComesAtItsTimeUnlessOverridden) {
  AudioPath audio;
  audio.enable(true);
  const std::size_t s = audio.add_source();
  std::vector<std::int16_t> pcm;
  audio.render_until(0, pcm);
  audio.set_level(s, 0, 0);
  audio.schedule_level(s, 20000, boundary(100));
  audio.render_until(boundary(200), pcm);
  EXPECT_EQ(pcm[99], 0);
  EXPECT_GT(pcm[100], 10000);
  EXPECT_EQ(pcm[199], 20000);

  audio.set_level(s, 0, boundary(200));
  audio.schedule_level(s, 20000, boundary(300));
  audio.set_level(s, 0, boundary(250));  // a new report cancels it
  audio.render_until(boundary(400), pcm);
  EXPECT_EQ(pcm[399], 0);
}

TEST(AudioPath, GentleLowPass) {
  const auto gain = [](double tone_hz) {
    AudioPath audio;
    audio.enable(true);
    const std::size_t s = audio.add_source();
    std::vector<std::int16_t> pcm;
    audio.render_until(0, pcm);
    // A square wave at `tone_hz`, switching on host sample boundaries.
    const std::uint64_t half = std::uint64_t(rate_hz / tone_hz / 2);
    for (std::uint64_t k = 0; k < rate_hz; k += half) audio.set_level(s, (k / half) % 2 ? -10000 : 10000, boundary(k));
    audio.render_until(boundary(rate_hz), pcm);
    int peak = 0;
    for (std::size_t k = rate_hz / 2; k < rate_hz; ++k) peak = std::max(peak, std::abs(int(pcm[k])));
    return peak / 10000.0;
  };
  EXPECT_GT(gain(1000), 0.99);
  const double nyquist = gain(rate_hz / 2.0);
  EXPECT_LT(nyquist, 0.75);
  EXPECT_GT(nyquist, 0.5);
}

}  // namespace
}  // namespace dravel
