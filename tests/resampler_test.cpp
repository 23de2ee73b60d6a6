#include "host/window/resampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace dravel {
namespace {

// A 1 kHz tone at 48 kHz, fed in frame-sized pieces as the window front end does,
// comes out at 44.1 kHz with the right number of samples and still at 1 kHz.
TEST(Resampler, KeepsTheToneAndTheLength) {
  Resampler resampler(48'000, 44'100);
  std::vector<std::int16_t> out;
  constexpr int seconds = 1;
  std::vector<std::int16_t> piece;
  for (int start = 0; start < 48'000 * seconds; start += 685) {
    piece.clear();
    for (int i = start; i < std::min(start + 685, 48'000 * seconds); ++i) {
      piece.push_back(std::int16_t(10'000 * std::sin(2 * std::numbers::pi * 1'000 * i / 48'000.0)));
    }
    resampler.process(piece, out);
  }
  EXPECT_NEAR(double(out.size()), 44'100.0 * seconds, 200.0);  // less only by the filter's delay

  int rising_crossings = 0;
  for (std::size_t i = 1000; i + 1 < out.size(); ++i) rising_crossings += out[i] < 0 && out[i + 1] >= 0;
  double seconds_counted = double(out.size() - 1001) / 44'100.0;
  EXPECT_NEAR(rising_crossings / seconds_counted, 1'000.0, 5.0);
}

}  // namespace
}  // namespace dravel
