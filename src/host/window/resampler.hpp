#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct SRC_STATE_tag;

namespace dravel {

// A continuous stream of mono samples from one rate to another (libsamplerate's
// band-limited sinc converter).
class Resampler {
 public:
  Resampler(int from_rate_hz, int to_rate_hz);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Appends the output for `in` to `out` (it lags by the filter's delay).
  void process(std::span<const std::int16_t> in, std::vector<std::int16_t>& out);

 private:
  SRC_STATE_tag* state_ = nullptr;
  double ratio_;
  std::vector<float> in_;
  std::vector<float> out_;
};

}  // namespace dravel
