#include "platform/audio_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <utility>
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

TEST(AudioPath, PcmRoundsToTheNearestWithHalvesAwayFromZero) {
  const float below_half = std::nextafter(0.5f, 0.0f);  // 0.49999997
  const std::pair<float, std::int16_t> cases[] = {
      {0.0f, 0},   {below_half, 0},   {-below_half, 0},  {0.5f, 1},     {-0.5f, -1},         {1.4999999f, 1}, {2.5f, 3},
      {-2.5f, -3}, {32766.5f, 32767}, {32767.4f, 32767}, {1e6f, 32767}, {-32767.5f, -32768}, {-1e6f, -32768},
  };
  for (const auto& [level, sample] : cases) EXPECT_EQ(AudioPath::pcm_sample(level), sample) << level;
}

// The path's arithmetic written out plainly, one host sample at a time: the area
// under the sum in int64, scaled in double, the low-pass in float, clamped and
// rounded. `changes` are (time, sum) in time order; the path starts at 0.
std::vector<std::int16_t> reference_pcm(const std::vector<std::pair<Ticks, std::int32_t>>& changes,
                                        std::uint64_t samples) {
  const auto coefficient = float(1 - std::exp(-2 * std::numbers::pi * 12'000 / double(rate_hz)));
  const Ticks short_period = ticks_per_second / rate_hz;
  std::vector<std::int16_t> pcm;
  std::size_t next = 0;
  std::int32_t sum = 0;
  float filtered = 0;
  for (std::uint64_t k = 0; k < samples; ++k) {
    const Ticks start = boundary(k);
    const Ticks end = boundary(k + 1);
    std::int64_t area = 0;
    Ticks from = start;
    for (; next < changes.size() && changes[next].first < end; ++next) {
      area += std::int64_t{sum} * std::int64_t(changes[next].first - from);
      from = changes[next].first;
      sum = changes[next].second;
    }
    area += std::int64_t{sum} * std::int64_t(end - from);
    const double scale = end - start == short_period ? 1.0 / double(short_period) : 1.0 / double(short_period + 1);
    filtered += coefficient * (float(double(area) * scale) - filtered);
    pcm.push_back(std::int16_t(std::round(std::clamp(filtered, -32768.0f, 32767.0f))));
  }
  return pcm;
}

TEST(AudioPath, EverySampleIsExactlyTheBoxFilterAndLowPassHoweverPulled) {
  // Two DACs changing at random times, up to several times a host period and on
  // period boundaries, loud enough together to clip, rendered in pulls of random
  // lengths while they report.
  std::mt19937 random(3);
  AudioPath audio;
  audio.enable(true);
  const std::size_t a = audio.add_source();
  const std::size_t b = audio.add_source();
  std::vector<std::int16_t> pcm;
  audio.render_until(0, pcm);
  std::vector<std::pair<Ticks, std::int32_t>> sums;
  std::int32_t level[2] = {0, 0};
  const std::uint64_t samples = 3 * rate_hz / 10;
  Ticks t = 0;
  Ticks pulled = 0;
  while (t < boundary(samples)) {
    const bool on_boundary = random() % 8 == 0;
    t = on_boundary ? boundary(t / (ticks_per_second / rate_hz) + 1)
                    : t + std::uniform_int_distribution<Ticks>(1, ticks_per_second / 10'000)(random);
    const auto source = std::size_t(random() % 2);
    level[source] = AudioPath::dac_level(std::uint8_t(random()));
    audio.set_level(source == 0 ? a : b, level[source], t);
    sums.emplace_back(t, level[0] + level[1]);
    if (random() % 16 == 0) {
      pulled = std::min(t, pulled + std::uniform_int_distribution<Ticks>(0, 3 * ticks_per_second / 1000)(random));
      audio.render_until(pulled, pcm);
    }
  }
  audio.render_until(boundary(samples), pcm);
  EXPECT_EQ(pcm, reference_pcm(sums, samples));
}

TEST(AudioPath, ScheduledChangesSoundTheSameHoweverPulled) {
  // A one-shot source like the speaker's next to a DAC: each report schedules the
  // next rise, some reports cancel one still due.
  const auto play = [](bool pull_often) {
    std::mt19937 random(5);
    std::mt19937 pulls(6);
    AudioPath audio;
    audio.enable(true);
    const std::size_t dac = audio.add_source();
    const std::size_t one_shot = audio.add_source();
    std::vector<std::int16_t> pcm;
    audio.render_until(0, pcm);
    const Ticks until = ticks_per_second / 5;
    for (Ticks t = 0; t < until; t += ticks_per_second / 7'000) {
      audio.set_level(one_shot, 0, t);
      audio.schedule_level(one_shot, 32767,
                           t + std::uniform_int_distribution<Ticks>(0, ticks_per_second / 5'000)(random));
      if (random() % 3 == 0) audio.set_level(dac, AudioPath::dac_level(std::uint8_t(random())), t + 1);
      // Pulls within one host period and over several.
      if (pull_often && pulls() % 4 == 0)
        audio.render_until(
            t + 1 - std::uniform_int_distribution<Ticks>(0, std::min(t, ticks_per_second / 2'000))(pulls), pcm);
    }
    audio.render_until(until, pcm);
    return pcm;
  };
  const std::vector<std::int16_t> once = play(false);
  EXPECT_EQ(once.size(), rate_hz / 5);
  EXPECT_EQ(play(true), once);
}

}  // namespace
}  // namespace dravel
