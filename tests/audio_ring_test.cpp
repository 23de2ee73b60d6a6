#include "host/window/audio_ring.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace dravel {
namespace {

TEST(AudioRing, FillsWrapsAndRefusesOverflow) {
  AudioRing ring(6);  // rounded up to 8
  ASSERT_EQ(ring.capacity(), 8u);
  std::vector<std::int16_t> in(10);
  std::iota(in.begin(), in.end(), 1);
  EXPECT_EQ(ring.push(std::span(in).first(5)), 5u);
  std::vector<std::int16_t> out(4);
  EXPECT_EQ(ring.pop(out), 4u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(ring.push(std::span(in).subspan(5)), 5u);  // wraps around the end
  EXPECT_EQ(ring.size(), 6u);
  EXPECT_EQ(ring.push(in), 2u);  // only what fits
  std::vector<std::int16_t> all(12);
  EXPECT_EQ(ring.pop(all), 8u);
  EXPECT_EQ(std::vector<std::int16_t>(all.begin(), all.begin() + 8),
            (std::vector<std::int16_t>{5, 6, 7, 8, 9, 10, 1, 2}));
  EXPECT_EQ(ring.pop(all), 0u);
}

TEST(AudioRing, OneWriterOneReaderLoseNothing) {
  AudioRing ring(64);
  constexpr int total = 200'000;
  std::thread writer([&] {
    std::int16_t next = 0;
    int sent = 0;
    while (sent < total) {
      std::int16_t chunk[7];
      for (auto& s : chunk) s = std::int16_t(next + (&s - chunk));
      std::size_t n = ring.push(std::span(chunk, std::size_t(std::min(7, total - sent))));
      next = std::int16_t(next + n);
      sent += int(n);
    }
  });
  std::int16_t expected = 0;
  int received = 0;
  while (received < total) {
    std::int16_t chunk[5];
    std::size_t n = ring.pop(chunk);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(chunk[i], expected++);
    received += int(n);
  }
  writer.join();
}

}  // namespace
}  // namespace dravel
