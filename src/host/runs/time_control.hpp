#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace dravel {

// Thrown at a live retrace to abandon the machine for a seek to `frame`.
struct SeekRequest {
  std::uint64_t frame;
};

// The window's control of the run's time: pause, one frame at a time, slow motion
// and seeks. The window's thread asks; the emulation thread obeys at each live
// retrace, where the machine stands between two frames.
class TimeControl {
 public:
  // The window's thread.
  void set_paused(bool paused);
  void step();                    // one more frame, then paused
  void set_slowdown(int factor);  // 1 (real time), 2 or 4
  void seek(std::uint64_t frame);

  bool paused() const;
  int slowdown() const;
  std::optional<std::uint64_t> pending_seek() const;

  // The emulation thread, at a live retrace: waits while paused (until play, a
  // step, a seek or `stopping`), then throws SeekRequest for a seek asked for.
  void at_retrace(const std::function<bool()>& stopping);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool paused_ = false;
  bool step_ = false;
  int slowdown_ = 1;
  std::optional<std::uint64_t> seek_;
};

}  // namespace dravel
