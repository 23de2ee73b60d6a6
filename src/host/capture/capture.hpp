#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/capture_files.hpp"
#include "host/capture/output_file.hpp"
#include "host/capture/record_progress.hpp"
#include "host/capture/video_recorder.hpp"
#include "host/capture/wav_file.hpp"
#include "platform/frame.hpp"

namespace dravel {

// The files a run writes as it goes, for either front end: the --snap frames, the
// --beam frames, the --wav sound and the --record video. All are opened before the run, so that a name
// that cannot be written is refused before anything runs, and each waits under its
// part until the run's end puts them all in place, or drops them all (see
// output_file.hpp). Failures are kept for the host to end the run with, as they
// happen inside the machine's callbacks.
class Capture {
 public:
  // Opens the outputs and starts the recorder; throws std::runtime_error naming
  // the file and why. A run with Esc pressed at `esc_at_frame` is expected to end
  // there.
  Capture(const CaptureFiles& files, std::optional<std::uint64_t> esc_at_frame, int audio_rate_hz);

  bool wants_frame(std::uint64_t frame_number) const;
  bool wants_audio() const { return wav_ != nullptr || recorder_ != nullptr; }
  void present_frame(std::uint64_t frame_number, const Frame& frame);
  void add_audio(std::span<const std::int16_t> samples);
  // The frames of the beam to save, and one of them: its data as JSON text and its
  // picture, `width` x `height` pixels of 0x00RRGGBB.
  std::vector<std::uint64_t> beam_frames() const;
  void present_beam(std::uint64_t frame_number, std::string_view json, int width, int height,
                    std::span<const std::uint32_t> picture);
  // While recording, a line on how far it has come, when it is time to redraw it.
  std::optional<std::string> progress_line(RecordProgress::Clock::time_point now);

  // The mode sets of the run: the first graphics mode is the show appearing.
  void mode_set(std::uint8_t mode) { show_appeared_ = show_appeared_ || mode != 0x03; }
  bool show_appeared() const { return show_appeared_; }

  // The first failure, if any (then nothing more is written).
  const std::optional<std::string>& failure() const { return failure_; }
  // The snapshots and beam frames whose frame the run never reached, as messages.
  std::vector<std::string> missed_snapshots() const;

  // Completes the files, each still under its part; returns the failure, if any.
  // A stop asked for while ffmpeg finishes the video (`give_up_fd`, if not -1,
  // readable) drops the video alone, which lost_files() then names.
  std::optional<std::string> finish(int give_up_fd);
  // Moves the completed files into place; the failure, if any.
  std::optional<std::string> put_in_place();
  // Drops every file: the files under their names stay as they were.
  void abandon();
  // What finish() dropped, as messages.
  const std::vector<std::string>& lost_files() const { return lost_; }

 private:
  template <typename Action>
  void guarded(Action action);

  struct SnapshotOutput {
    std::uint64_t frame = 0;
    std::unique_ptr<OutputFile> output;
    bool written = false;
  };

  std::vector<SnapshotOutput> snapshots_;
  struct BeamOutput {
    std::uint64_t frame = 0;
    bool picture = false;  // a PNG, else the JSON data
    std::unique_ptr<OutputFile> output;
    bool written = false;
  };
  std::vector<BeamOutput> beams_;
  std::unique_ptr<WavFile> wav_;
  std::unique_ptr<VideoRecorder> recorder_;
  std::optional<RecordProgress> progress_;  // with the recorder
  std::uint64_t frames_recorded_ = 0;
  std::optional<std::string> failure_;
  std::vector<std::string> lost_;
  bool show_appeared_ = false;
  bool finished_ = false;
};

}  // namespace dravel
