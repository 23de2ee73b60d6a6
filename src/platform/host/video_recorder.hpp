#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/frame.hpp"

namespace dravel {

// A whole run as one video file: every composed frame at the VGA's exact rate
// (25.175 MHz / (800 x 449) = 70.086 Hz) shown at 4:3, with the sound, by piping
// raw frames and PCM to an ffmpeg process. MP4 gets H.264 and AAC, Matroska H.264
// and FLAC. The same input gives the same file.
class VideoRecorder {
 public:
  // Starts ffmpeg; throws std::runtime_error when it cannot (not installed).
  VideoRecorder(const std::filesystem::path& file, int audio_rate_hz);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Both throw std::runtime_error when ffmpeg has gone away.
  void add_frame(const Frame& frame);
  void add_audio(std::span<const std::int16_t> samples);
  // Waits for ffmpeg to write the file; throws std::runtime_error with its
  // message when it failed.
  void finish();

 private:
  struct Pipe {
    int fd = -1;
    std::string pending;
    std::size_t written = 0;  // of `pending`
    std::size_t left() const { return pending.size() - written; }
  };
  void drain(std::size_t at_most_pending);
  [[noreturn]] void fail(const std::string& what);
  std::string ffmpeg_messages() const;

  std::filesystem::path file_;
  pid_t pid_ = -1;
  Pipe video_;
  Pipe audio_;
  int log_fd_ = -1;
  bool finished_ = false;
};

}  // namespace dravel
