// The emulation thread's side of WindowHost: the machine's calls, the sound and
// the pacing to the sound card.

#include "host/window/window_host.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/runs/exit_status.hpp"
#include "host/window/scan_lines.hpp"
#include "platform/machine.hpp"

namespace dravel {
namespace {

// Host-clock pacing: beyond this the clocks are re-aligned instead of caught up.
constexpr auto clock_slack = std::chrono::milliseconds(200);
// The most one retrace waits for the sound card, should the card stop consuming.
constexpr auto longest_audio_wait = std::chrono::milliseconds(100);

}  // namespace

bool WindowHost::wants_frame(std::uint64_t frame_number) { return showing_ || capture_.wants_frame(frame_number); }

void WindowHost::present_frame(std::uint64_t frame_number, const Frame& frame) {
  capture_.present_frame(frame_number, frame);
  if (auto line = capture_.progress_line(RecordProgress::Clock::now())) console_.progress(*line);
  if (!showing_) return;
  // Only this thread writes `latest_`, so it reads it without the lock; the scan
  // lines that changed are all that is copied, and all the window scales again.
  const ScanLines changed = changed_lines(*latest_, frame);
  if (changed.none() && frame.graphics == latest_->graphics) return;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    copy_lines(frame, *latest_, changed);
    latest_->graphics = frame.graphics;
    lines_changed_ |= changed;
    latest_fresh_ = true;
    wake = wake_for_frame_;
    wake_for_frame_ = false;
  }
  if (wake) wake_main_thread();
  frame_sent_ = true;
}

void WindowHost::mode_set(std::uint8_t mode) {
  console_.mode_set(mode);
  capture_.mode_set(mode);
  if (mode == 0x03 || showing_) return;
  showing_ = true;
  {
    std::lock_guard lock(mutex_);
    window_wanted_ = true;
  }
  changed_.notify_all();
}

void WindowHost::take_audio(Machine& pc) {
  if (!wants_audio()) return;
  pcm_.clear();
  pc.audio.render_until(pc.now(), pcm_);
  capture_.add_audio(pcm_);
  if (time_.slowdown() == 1) audio_.play(pcm_);  // slow motion is silent
}

void WindowHost::retrace(std::uint64_t, Machine& pc) {
  take_audio(pc);
  if (capture_.failure()) {
    pc.request_stop(front_end_failure_status, "");  // the report names the failure
    return;
  }
  std::vector<KeyEvent> keys;
  {
    std::lock_guard lock(mutex_);
    if (stop_requested_) {
      pc.request_stop(stop_status_, stop_reason_);
      return;
    }
    keys.swap(keys_);
  }
  pass_on_notes();
  for (const KeyEvent& e : keys) {
    if (e.pressed) {
      pc.press_key(e.key, pc.now());
    } else {
      pc.release_key(e.key, pc.now());
    }
  }
  console_.poll(pc);
  pace(pc);
}

void WindowHost::live_retrace(std::uint64_t frame_number, Machine& pc, const ReplayingHost& run) {
  // A running show's next frame wakes the window soon enough for the snapshot
  // too (each wake costs a whole window drawn); a still picture or a pause does not.
  const bool paused = time_.paused();
  if (feed_.offer(frame_number, pc, run, paused) && (paused || !frame_sent_)) wake_main_thread();
  frame_sent_ = false;
  // While paused, what the window has to say (a screenshot saved) is said at once.
  time_.at_retrace([this] {
    pass_on_notes();
    return stopping();
  });
}

void WindowHost::pass_on_notes() {
  std::vector<std::string> notes;
  {
    std::lock_guard lock(mutex_);
    notes.swap(notes_);
  }
  for (const std::string& note : notes) console_.note(note);
}

void WindowHost::pace(Machine& pc) {
  const int slowdown = time_.slowdown();
  if (!audio_.available() || slowdown > 1) {
    pace_by_clock(pc, slowdown);
    return;
  }
  // The sound card drains the ring at its own rate; wait while it holds more than
  // its target. Sleeping, never spinning.
  auto waited = std::chrono::steady_clock::duration::zero();
  while (!stop_requested_ && !console_.stop_pending() && waited < longest_audio_wait) {
    auto ahead = audio_.time_ahead();
    if (ahead <= std::chrono::microseconds(0)) return;
    auto nap = std::min<std::chrono::steady_clock::duration>(ahead, std::chrono::milliseconds(10));
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(nap);
    waited += std::chrono::steady_clock::now() - start;
  }
}

// `slowdown` virtual seconds take that many host seconds.
void WindowHost::pace_by_clock(Machine& pc, int slowdown) {
  constexpr Ticks ticks_per_millisecond = ticks_per_second / 1000;
  constexpr Ticks longest_span = 3600 * ticks_per_second;  // keeps the product below in range
  auto now = std::chrono::steady_clock::now();
  Ticks ticks = pc.now();
  Ticks elapsed = ticks - anchor_ticks_;
  auto due = anchor_time_ + std::chrono::microseconds(elapsed * 1000 / ticks_per_millisecond * slowdown);
  if (!clock_anchored_ || ticks < anchor_ticks_ || elapsed > longest_span || due > now + clock_slack ||
      due + clock_slack < now || slowdown != anchor_slowdown_) {
    // First retrace, or the machine's clock jumped (a long wait for a key, a
    // pause, a seek), or the pace changed.
    clock_anchored_ = true;
    anchor_time_ = now;
    anchor_ticks_ = ticks;
    anchor_slowdown_ = slowdown;
    return;
  }
  if (due > now) std::this_thread::sleep_until(due);
}

}  // namespace dravel
