#include "platform/host/capture.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/png_file.hpp"

namespace dravel {

Capture::Capture(const Options& options, int audio_rate_hz) : snapshots_(options.snapshots) {
  if (options.wav_file) wav_ = std::make_unique<WavFile>(*options.wav_file, audio_rate_hz);
  if (options.record_file) recorder_ = std::make_unique<VideoRecorder>(*options.record_file, audio_rate_hz);
}

bool Capture::wants_frame(std::uint64_t frame_number) const {
  if (failure_) return false;
  if (recorder_) return true;
  return std::any_of(snapshots_.begin(), snapshots_.end(),
                     [&](const Snapshot& s) { return s.frame == frame_number; });
}

template <typename Action>
void Capture::guarded(Action action) {
  if (failure_ || finished_) return;
  try {
    action();
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
}

void Capture::present_frame(std::uint64_t frame_number, const Frame& frame) {
  guarded([&] {
    for (const Snapshot& s : snapshots_) {
      if (s.frame == frame_number) write_png(s.file, frame);
    }
    if (recorder_) recorder_->add_frame(frame);
  });
}

void Capture::add_audio(std::span<const std::int16_t> samples) {
  guarded([&] {
    if (wav_) wav_->write(samples);
    if (recorder_) recorder_->add_audio(samples);
  });
}

std::optional<std::string> Capture::finish() {
  guarded([&] {
    if (wav_) wav_->close();
    if (recorder_) recorder_->finish();
  });
  finished_ = true;
  return failure_;
}

}  // namespace dravel
