#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/capture/output_file.hpp"
#include "host/capture/part_file.hpp"
#include "platform/frame.hpp"

namespace dravel {

// A whole run as one video file: every composed frame at the VGA's exact rate
// (25,175,000 / (800 x 449) = 70.086 Hz) shown at 4:3, with the sound. Raw frames
// are piped to an ffmpeg process that encodes H.264 as they come; the sound is
// kept beside them and muxed in at the end (AAC in MP4, FLAC in Matroska). Two
// inputs on two pipes would deadlock: ffmpeg reads them one after the other while
// it probes them. The same input gives the same file. Each ffmpeg is killed when
// this process ends, however it ends.
class VideoRecorder {
 public:
  // Opens the output and starts ffmpeg; throws std::runtime_error when it cannot
  // (the file cannot be created, ffmpeg is not installed).
  VideoRecorder(const std::filesystem::path& file, int audio_rate_hz);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Both throw std::runtime_error when the recording cannot go on.
  void add_frame(const Frame& frame);
  void add_audio(std::span<const std::int16_t> samples);
  // Completes the video, still under its part; throws std::runtime_error with
  // ffmpeg's message on failure. While ffmpeg works, `give_up_fd` (if not -1)
  // becoming readable stops it: the video is then dropped and false returned.
  bool finish(int give_up_fd);
  // The finished video into place; the failure, if any.
  std::optional<std::string> put_in_place() { return output_.put_in_place(); }
  std::string name() const { return output_.name(); }
  // Dropped unfinished, the recorder stops ffmpeg and leaves the file under the
  // name as it was.

 private:
  pid_t start_ffmpeg(std::vector<std::string> arguments, int input_fd);
  // Waits for `pid`; false when `give_up_fd` came first (ffmpeg is then killed).
  bool wait_for_ffmpeg(pid_t pid, const char* step, int give_up_fd);
  void stop_encoder();

  OutputFile output_;
  std::unique_ptr<PartFile> video_part_;
  std::unique_ptr<PartFile> audio_part_;
  std::FILE* audio_ = nullptr;  // the audio part, buffered
  std::vector<char> audio_buffer_;
  int audio_rate_hz_;
  pid_t encoder_ = -1;
  int video_fd_ = -1;
  int log_fd_ = -1;
};

}  // namespace dravel
