#include "host/inspection/beam_watch.hpp"

#include <algorithm>

#include "platform/machine.hpp"

namespace dravel {

void BeamWatch::want_frames(const std::vector<std::uint64_t>& frames) {
  exports_wanted_.insert(frames.begin(), frames.end());
}

// Recording starts by the retrace before a frame to export at the latest, so that
// the frame is recorded from its first tick: a wait under way then is known from
// its first read on, as the machine follows every loop's wait.
bool BeamWatch::recording_wanted(std::uint64_t frame_now) const {
  return live_ || !exports_pending_.empty() || (!exports_wanted_.empty() && *exports_wanted_.begin() <= frame_now + 1);
}

void BeamWatch::update(Machine& pc) {
  const std::uint64_t frame_now = pc.frame_number();
  if (!pc.beam_recording()) {
    if (!recording_wanted(frame_now)) {
      next_frame_ = frame_now + 1;
      return;
    }
    pc.set_beam_recording(true);
  }
  BeamRecording& r = pc.beam();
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
  if (!recording_wanted(frame_now)) pc.set_beam_recording(false);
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
