#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace dravel {

// How far a recording has come, as a line for the terminal. The run's length is
// not known until it ends, so the line gives the frames recorded of about the
// usual number and the time left at the pace so far.
class RecordProgress {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RecordProgress(std::uint64_t usual_frames) : usual_frames_(usual_frames) {}

  // The line after `frames` have been recorded, when it is time to redraw it
  // (the first call starts the clock and draws at once).
  std::optional<std::string> redraw(std::uint64_t frames, Clock::time_point now);

 private:
  std::uint64_t usual_frames_;
  std::optional<Clock::time_point> start_;
  std::optional<Clock::time_point> last_drawn_;
};

// The line's text: "recording: frame 5000 of about 11700 (42%), about 1:02 left",
// the time left once a second has gone by; past the usual length, the frames and
// the time so far.
std::string record_progress_text(std::uint64_t frames, std::uint64_t usual_frames, std::chrono::milliseconds elapsed);

}  // namespace dravel
