#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/frame.hpp"

namespace dravel {

// A whole run as one video file: every composed frame at the VGA's exact rate
// (25,175,000 / (800 x 449) = 70.086 Hz) shown at 4:3, with the sound. Raw frames
// are piped to an ffmpeg process that encodes H.264 as they come; the sound is
// kept beside them and muxed in at the end (AAC in MP4, FLAC in Matroska). Two
// inputs on two pipes would deadlock: ffmpeg reads them one after the other while
// it probes them. The same input gives the same file.
class VideoRecorder {
 public:
  // Starts ffmpeg; throws std::runtime_error when it cannot (not installed).
  VideoRecorder(const std::filesystem::path& file, int audio_rate_hz);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Both throw std::runtime_error when the recording cannot go on.
  void add_frame(const Frame& frame);
  void add_audio(std::span<const std::int16_t> samples);
  // Writes the file; throws std::runtime_error with ffmpeg's message on failure.
  // Dropped unfinished, the recorder stops ffmpeg and leaves nothing behind.
  void finish();

 private:
  pid_t start_ffmpeg(std::vector<std::string> arguments, int input_fd);
  void wait_for_ffmpeg(pid_t pid, const char* step);
  void remove_parts();

  std::filesystem::path file_;
  std::filesystem::path video_part_;
  std::filesystem::path audio_part_;
  std::filesystem::path muxed_part_;
  int audio_rate_hz_;
  pid_t encoder_ = -1;
  int video_fd_ = -1;
  std::FILE* audio_ = nullptr;
  int log_fd_ = -1;
};

}  // namespace dravel
