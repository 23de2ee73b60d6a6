#include "host/window/resampler.hpp"

#include <samplerate.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace dravel {

Resampler::Resampler(int from_rate_hz, int to_rate_hz) : ratio_(double(to_rate_hz) / from_rate_hz) {
  int error = 0;
  state_ = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
  if (!state_) throw std::runtime_error(std::string("resampler: ") + src_strerror(error));
}

Resampler::~Resampler() { src_delete(state_); }

void Resampler::process(std::span<const std::int16_t> in, std::vector<std::int16_t>& out) {
  if (in.empty()) return;
  in_.resize(in.size());
  src_short_to_float_array(in.data(), in_.data(), int(in.size()));
  out_.resize(std::size_t(std::ceil(double(in.size()) * ratio_)) + 16);
  long used = 0;
  while (used < long(in_.size())) {
    SRC_DATA data{};
    data.data_in = in_.data() + used;
    data.input_frames = long(in_.size()) - used;
    data.data_out = out_.data();
    data.output_frames = long(out_.size());
    data.src_ratio = ratio_;
    data.end_of_input = 0;
    if (src_process(state_, &data) != 0) return;
    used += data.input_frames_used;
    std::size_t produced = std::size_t(data.output_frames_gen);
    std::size_t start = out.size();
    out.resize(start + produced);
    src_float_to_short_array(out_.data(), out.data() + start, int(produced));
    if (data.input_frames_used == 0 && produced == 0) return;
  }
}

}  // namespace dravel
