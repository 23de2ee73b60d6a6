#include "host/capture/capture.hpp"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "host/capture/png_file.hpp"
#include "host/capture/text_file.hpp"

namespace dravel {
namespace {

// The shipped show runs 11,590 to 11,756 frames, by the rate chosen; a scheduled
// Esc ends it sooner.
constexpr std::uint64_t usual_show_frames = 11'700;

std::uint64_t usual_frames(std::optional<std::uint64_t> esc_at_frame) {
  return esc_at_frame ? std::min(usual_show_frames - 1, *esc_at_frame) + 1 : usual_show_frames;
}

}  // namespace

Capture::Capture(const CaptureFiles& files, std::optional<std::uint64_t> esc_at_frame, int audio_rate_hz)
    : snapshots_(files.snapshots),
      snapshot_written_(snapshots_.size(), false),
      beams_(files.beams),
      beam_written_(beams_.size(), false) {
  if (files.wav) {
    wav_path_ = *files.wav;
    wav_ = std::make_unique<WavFile>();
    if (!wav_->open(wav_path_, std::uint32_t(audio_rate_hz), 1)) {
      throw std::runtime_error("cannot create " + wav_path_.string());
    }
  }
  if (files.video) {
    recorder_ = std::make_unique<VideoRecorder>(*files.video, audio_rate_hz);
    progress_.emplace(usual_frames(esc_at_frame));
  }
}

bool Capture::wants_frame(std::uint64_t frame_number) const {
  if (failure_) return false;
  if (recorder_) return true;
  return std::any_of(snapshots_.begin(), snapshots_.end(), [&](const Snapshot& s) { return s.frame == frame_number; });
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
    for (std::size_t i = 0; i < snapshots_.size(); ++i) {
      if (snapshots_[i].frame != frame_number) continue;
      write_png(snapshots_[i].file, frame);
      snapshot_written_[i] = true;
    }
    if (recorder_) {
      recorder_->add_frame(frame);
      frames_recorded_ = frame_number + 1;
    }
  });
}

void Capture::add_audio(std::span<const std::int16_t> samples) {
  guarded([&] {
    if (wav_ && !wav_->write(samples)) throw std::runtime_error("cannot write " + wav_path_.string());
    if (recorder_) recorder_->add_audio(samples);
  });
}

std::vector<std::uint64_t> Capture::beam_frames() const {
  std::vector<std::uint64_t> frames;
  for (const BeamFile& beam : beams_) frames.push_back(beam.frame);
  return frames;
}

void Capture::present_beam(std::uint64_t frame_number, std::string_view json, int width, int height,
                           std::span<const std::uint32_t> picture) {
  guarded([&] {
    for (std::size_t i = 0; i < beams_.size(); ++i) {
      if (beams_[i].frame != frame_number) continue;
      if (beams_[i].file.extension() == ".png") {
        write_png(beams_[i].file, width, height, picture);
      } else {
        write_text_file(beams_[i].file, json);
      }
      beam_written_[i] = true;
    }
  });
}

std::optional<std::string> Capture::progress_line(RecordProgress::Clock::time_point now) {
  if (!progress_ || failure_ || finished_) return std::nullopt;
  return progress_->redraw(frames_recorded_, now);
}

std::optional<std::string> Capture::finish() {
  guarded([&] {
    if (wav_ && !wav_->close()) throw std::runtime_error("cannot write " + wav_path_.string());
    if (recorder_) recorder_->finish();
  });
  finished_ = true;
  return failure_;
}

void Capture::abandon() {
  wav_.reset();
  recorder_.reset();
  for (std::size_t i = 0; i < snapshots_.size(); ++i) {
    std::error_code error;
    if (snapshot_written_[i]) std::filesystem::remove(snapshots_[i].file, error);
  }
  for (std::size_t i = 0; i < beams_.size(); ++i) {
    std::error_code error;
    if (beam_written_[i]) std::filesystem::remove(beams_[i].file, error);
  }
  finished_ = true;
}

std::vector<std::string> Capture::missed_snapshots() const {
  std::vector<std::string> missed;
  for (std::size_t i = 0; i < snapshots_.size(); ++i) {
    if (snapshot_written_[i]) continue;
    missed.push_back("frame " + std::to_string(snapshots_[i].frame) + " never came: " + snapshots_[i].file.string() +
                     " not written");
  }
  for (std::size_t i = 0; i < beams_.size(); ++i) {
    if (beam_written_[i]) continue;
    missed.push_back("frame " + std::to_string(beams_[i].frame) + " never came: " + beams_[i].file.string() +
                     " not written");
  }
  return missed;
}

}  // namespace dravel
