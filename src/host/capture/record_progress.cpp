#include "host/capture/record_progress.hpp"

#include <cstdio>

namespace dravel {
namespace {

// Often enough to see it move, seldom enough to cost nothing.
constexpr auto redraw_interval = std::chrono::milliseconds(250);
// Before that the pace says too little.
constexpr auto time_left_after = std::chrono::seconds(1);

std::string minutes_and_seconds(std::chrono::milliseconds duration) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

std::string record_progress_text(std::uint64_t frames, std::uint64_t usual_frames, std::chrono::milliseconds elapsed) {
  const std::string done = "recording: frame " + std::to_string(frames);
  if (frames > usual_frames) return done + ", past the usual length; " + minutes_and_seconds(elapsed) + " so far";
  std::string text =
      done + " of about " + std::to_string(usual_frames) + " (" + std::to_string(frames * 100 / usual_frames) + "%)";
  if (elapsed >= time_left_after && frames > 0) {
    const auto left = elapsed * std::int64_t(usual_frames - frames) / std::int64_t(frames);
    text += ", about " + minutes_and_seconds(left) + " left";
  }
  return text;
}

std::optional<std::string> RecordProgress::redraw(std::uint64_t frames, Clock::time_point now) {
  if (!start_) start_ = now;
  if (last_drawn_ && now - *last_drawn_ < redraw_interval) return std::nullopt;
  last_drawn_ = now;
  return record_progress_text(frames, usual_frames_,
                              std::chrono::duration_cast<std::chrono::milliseconds>(now - *start_));
}

}  // namespace dravel
