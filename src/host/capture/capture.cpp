/*
 * Collects a run's pictures, beam data and sound into output files while the run goes on. The
 * constructor opens the outputs, then the present and add calls fill them through guarded(), which
 * turns an exception into a stored failure that blocks later writing. The `written` flags tie the
 * phases together: they stop an entry being written twice and decide whether put_in_place() moves
 * it or abandons it. finish() has to come before put_in_place(), since it completes the sound and
 * the video.
 */
#include "host/capture/capture.hpp"

#include <algorithm>
#include <stdexcept>

#include "host/capture/png_file.hpp"

namespace dravel {
namespace {

// The shipped show runs 11,590 to 11,756 frames, by the rate chosen; a scheduled
// Esc ends it sooner.
constexpr std::uint64_t usual_show_frames = 11'700;

// Frames count from 0, so Esc at frame 500 gives 501. The cap is applied before the 1 is added, so
// even the largest 64-bit frame number cannot wrap to 0.
std::uint64_t usual_frames(std::optional<std::uint64_t> esc_at_frame) {
  return esc_at_frame ? std::min(usual_show_frames - 1, *esc_at_frame) + 1 : usual_show_frames;
}

}  // namespace

Capture::Capture(const CaptureFiles& files, std::optional<std::uint64_t> esc_at_frame, int audio_rate_hz) {
  for (const Snapshot& snapshot : files.snapshots) {
    snapshots_.push_back({snapshot.frame, std::make_unique<OutputFile>(snapshot.file)});
  }
  for (const BeamFile& beam : files.beams) {
    beams_.push_back({beam.frame, beam.file.extension() == ".png", std::make_unique<OutputFile>(beam.file)});
  }
  if (files.wav) wav_ = std::make_unique<WavFile>(*files.wav, std::uint32_t(audio_rate_hz), 1);
  if (files.video) {
    recorder_ = std::make_unique<VideoRecorder>(*files.video, audio_rate_hz);
    progress_.emplace(usual_frames(esc_at_frame));
  }
}

// A recorder needs every frame, whereas snapshots need only their own, and only until written.
// Beam entries don't count here; beam_frames() announces them.
bool Capture::wants_frame(std::uint64_t frame_number) const {
  if (failure_) return false;
  if (recorder_) return true;
  return std::any_of(snapshots_.begin(), snapshots_.end(),
                     [&](const SnapshotOutput& s) { return s.frame == frame_number && !s.written; });
}

template <typename Action>
void Capture::guarded(Action action) {
  // Keeps the first failure: once one is stored no later action runs, so nothing can overwrite it.
  if (failure_ || finished_) return;
  try {
    action();
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
}

void Capture::present_frame(std::uint64_t frame_number, const Frame& frame) {
  guarded([&] {
    for (SnapshotOutput& snapshot : snapshots_) {
      // No early exit after a match, so two snapshots of the same frame both get their file.
      if (snapshot.frame != frame_number || snapshot.written) continue;
      write_png(*snapshot.output, frame);
      // Set only after the write returns; if write_png throws, the entry stays unwritten and
      // put_in_place() abandons it.
      snapshot.written = true;
    }
    if (recorder_) {
      recorder_->add_frame(frame);
      frames_recorded_ = frame_number + 1;
    }
  });
}

void Capture::add_audio(std::span<const std::int16_t> samples) {
  guarded([&] {
    // The throw goes no further than guarded(), which stores its message as the failure.
    if (wav_ && !wav_->write(samples)) throw std::runtime_error(*wav_->failure());
    if (recorder_) recorder_->add_audio(samples);
  });
}

std::vector<std::uint64_t> Capture::beam_frames() const {
  std::vector<std::uint64_t> frames;
  for (const BeamOutput& beam : beams_) frames.push_back(beam.frame);
  return frames;
}

void Capture::present_beam(std::uint64_t frame_number, std::string_view json, int width, int height,
                           std::span<const std::uint32_t> picture) {
  guarded([&] {
    for (BeamOutput& beam : beams_) {
      if (beam.frame != frame_number || beam.written) continue;
      if (beam.picture) {
        write_png(*beam.output, width, height, picture);
      } else {
        beam.output->write({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
        if (const auto failure = beam.output->close()) throw std::runtime_error(*failure);
      }
      beam.written = true;
    }
  });
}

std::optional<std::string> Capture::progress_line(RecordProgress::Clock::time_point now) {
  if (!progress_ || failure_ || finished_) return std::nullopt;
  return progress_->redraw(frames_recorded_, now);
}

std::optional<std::string> Capture::finish(int give_up_fd) {
  // Must run before finished_ is set, or guarded() would skip it. A second call does skip it and
  // returns the same failure.
  guarded([&] {
    if (wav_) {
      if (const auto failure = wav_->finish()) throw std::runtime_error(*failure);
    }
    if (recorder_ && !recorder_->finish(give_up_fd)) {
      lost_.push_back(recorder_->name() + " not written: stopped while ffmpeg was finishing it");
      // With the recorder gone, put_in_place() passes over the video but still places the other
      // files.
      recorder_.reset();
    }
  });
  finished_ = true;
  return failure_;
}

std::optional<std::string> Capture::put_in_place() {
  std::optional<std::string> failure = failure_;
  // The argument is evaluated before the call, so each move is attempted even after an earlier one
  // failed; only the first failure is returned.
  const auto put = [&](std::optional<std::string> result) {
    if (!failure) failure = std::move(result);
  };
  for (SnapshotOutput& snapshot : snapshots_) {
    if (snapshot.written) {
      put(snapshot.output->put_in_place());
    } else {
      snapshot.output->abandon();
    }
  }
  for (BeamOutput& beam : beams_) {
    if (beam.written) {
      put(beam.output->put_in_place());
    } else {
      beam.output->abandon();
    }
  }
  if (wav_) put(wav_->put_in_place());
  if (recorder_) put(recorder_->put_in_place());
  return failure;
}

void Capture::abandon() {
  for (SnapshotOutput& snapshot : snapshots_) snapshot.output->abandon();
  for (BeamOutput& beam : beams_) beam.output->abandon();
  if (wav_) wav_->abandon();
  recorder_.reset();
  finished_ = true;
}

std::vector<std::string> Capture::missed_snapshots() const {
  std::vector<std::string> missed;
  for (const SnapshotOutput& snapshot : snapshots_) {
    if (snapshot.written) continue;
    missed.push_back("frame " + std::to_string(snapshot.frame) + " never came: " + snapshot.output->name() +
                     " not written");
  }
  for (const BeamOutput& beam : beams_) {
    if (beam.written) continue;
    missed.push_back("frame " + std::to_string(beam.frame) + " never came: " + beam.output->name() + " not written");
  }
  return missed;
}

}  // namespace dravel
