#include "host/runs/time_control.hpp"

#include <chrono>

namespace dravel {

void TimeControl::set_paused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    step_ = false;
  }
  changed_.notify_all();
}

void TimeControl::step() {
  {
    std::lock_guard lock(mutex_);
    paused_ = true;
    step_ = true;
  }
  changed_.notify_all();
}

void TimeControl::set_slowdown(int factor) {
  std::lock_guard lock(mutex_);
  slowdown_ = factor == 2 || factor == 4 ? factor : 1;
}

void TimeControl::seek(std::uint64_t frame) {
  {
    std::lock_guard lock(mutex_);
    seek_ = frame;
  }
  changed_.notify_all();
}

bool TimeControl::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

int TimeControl::slowdown() const {
  std::lock_guard lock(mutex_);
  return slowdown_;
}

std::optional<std::uint64_t> TimeControl::pending_seek() const {
  std::lock_guard lock(mutex_);
  return seek_;
}

void TimeControl::at_retrace(const std::function<bool()>& stopping) {
  std::unique_lock lock(mutex_);
  // The stop of a run comes from outside (a signal, the window closed): looked at
  // a few times a second.
  constexpr auto stop_poll = std::chrono::milliseconds(50);
  while (paused_ && !step_ && !seek_ && !stopping()) changed_.wait_for(lock, stop_poll);
  step_ = false;
  if (seek_) {
    const std::uint64_t frame = *seek_;
    seek_.reset();
    throw SeekRequest{frame};
  }
}

}  // namespace dravel
