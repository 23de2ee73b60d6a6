#include "host/inspection/beam_watch.hpp"

#include <algorithm>

#include "platform/machine.hpp"

namespace dravel {

void BeamWatch::want_frames(const std::vector<std::uint64_t>& frames) {
  exports_wanted_.insert(frames.begin(), frames.end());
}

// For frames to export the machine follows the loops' waits from power-on and
// records from the retrace before the first, so that a wait under way then (the
// phone list waits for its notes for seconds) is known from its beginning.
Machine::BeamMode BeamWatch::mode_wanted(std::uint64_t frame_now) const {
  if (live_ || !exports_pending_.empty()) return Machine::BeamMode::recording;
  if (exports_wanted_.empty()) return Machine::BeamMode::off;
  return *exports_wanted_.begin() <= frame_now + 1 ? Machine::BeamMode::recording : Machine::BeamMode::waits;
}

void BeamWatch::update(Machine& pc) {
  const std::uint64_t frame_now = pc.frame_number();
  const Machine::BeamMode mode = mode_wanted(frame_now);
  if (mode != pc.beam_mode()) pc.set_beam_mode(mode);
  if (mode != Machine::BeamMode::recording) return;
  BeamRecording& r = pc.beam();
  if (!r.whole()) return;
  next_frame_ = std::max(next_frame_, r.since / ticks_per_frame);
  for (; next_frame_ < frame_now; ++next_frame_) {
    if (!wanted(next_frame_)) continue;
    BeamFrame f = beam_frame(r, next_frame_, pc.now(), pc.config());
    if (exports_wanted_.erase(next_frame_)) (f.complete ? exports_done_ : exports_pending_).push_back(f);
    if (live_) kept_.push_back(std::move(f));
  }
  while (kept_.size() > kept_frames) kept_.pop_front();
  for (BeamFrame& f : kept_)
    if (!f.complete) end_waits(f, r);
  for (auto f = exports_pending_.begin(); f != exports_pending_.end();) {
    if (end_waits(*f, r)) {
      exports_done_.push_back(std::move(*f));
      f = exports_pending_.erase(f);
    } else {
      ++f;
    }
  }
  r.forget_before(frame_now * ticks_per_frame);
  if (mode_wanted(frame_now) != mode) pc.set_beam_mode(mode_wanted(frame_now));
}

std::vector<BeamFrame> BeamWatch::take_exports() {
  std::vector<BeamFrame> done;
  done.swap(exports_done_);
  std::sort(done.begin(), done.end(), [](const BeamFrame& a, const BeamFrame& b) { return a.frame < b.frame; });
  return done;
}

std::vector<BeamFrame> BeamWatch::finish(Machine& pc) {
  update(pc);
  const std::uint64_t frame_now = pc.frame_number();
  if (pc.beam_recording() && exports_wanted_.erase(frame_now))
    exports_done_.push_back(beam_frame(pc.beam(), frame_now, pc.now(), pc.config()));
  exports_done_.insert(exports_done_.end(), exports_pending_.begin(), exports_pending_.end());
  exports_pending_.clear();
  return take_exports();
}

BeamFrame BeamWatch::current(const Machine& pc) const {
  if (!pc.beam_recording()) {
    BeamFrame f;
    f.frame = pc.frame_number();
    return f;
  }
  return beam_frame(pc.beam(), pc.frame_number(), pc.now(), pc.config());
}

}  // namespace dravel
