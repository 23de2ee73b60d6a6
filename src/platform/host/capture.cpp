#include "platform/host/capture.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/png_file.hpp"

namespace dravel {

Capture::Capture(const Options& options, int audio_rate_hz) : snapshots_(options.snapshots) {
  if (options.wav_file) {
    wav_path_ = *options.wav_file;
    wav_ = std::make_unique<WavFile>();
    if (!wav_->open(wav_path_, std::uint32_t(audio_rate_hz), 1)) {
      throw std::runtime_error("cannot create " + wav_path_.string());
    }
  }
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
    if (wav_ && !wav_->write(samples)) throw std::runtime_error("cannot write " + wav_path_.string());
    if (recorder_) recorder_->add_audio(samples);
  });
}

std::optional<std::string> Capture::finish() {
  guarded([&] {
    if (wav_ && !wav_->close()) throw std::runtime_error("cannot write " + wav_path_.string());
    if (recorder_) recorder_->finish();
  });
  finished_ = true;
  return failure_;
}

}  // namespace dravel
