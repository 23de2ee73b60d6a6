#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "host/inspection/beam_frame.hpp"
#include "platform/machine.hpp"

namespace dravel {

// Follows a machine's beam for the frames a front end wants, and has the machine
// record only while some are: frames to export, each handed over once, and for a
// panel the last few. A frame is decoded once it is over (its recording then
// forgotten); a wait still going on at its end is ended in it when the wait ends.
// A panel's first frames are whole from where the recording is (beam_recording.hpp).
class BeamWatch {
 public:
  static constexpr std::size_t kept_frames = 8;

  // The frames to export.
  void want_frames(const std::vector<std::uint64_t>& frames);
  // A panel watches: the last kept_frames frames are kept (and forgotten when it
  // no longer watches).
  void set_live(bool live) {
    live_ = live;
    if (!live) kept_.clear();
  }
  bool live() const { return live_; }

  // At power-on, at every retrace and whenever a front end looks in between: the
  // recording started or stopped as the frames wanted need it, the frames over
  // since decoded, their waits ended as they end.
  void update(Machine& pc);

  // The frames to export that are complete, each once, in frame order.
  std::vector<BeamFrame> take_exports();
  // The run has ended: the frames to export that it reached and are not yet taken,
  // as far as they came.
  std::vector<BeamFrame> finish(Machine& pc);

  // The panel's frames, the oldest first; and the frame the beam is in now, as far
  // as it has come (empty of data while nothing is recorded).
  const std::deque<BeamFrame>& kept() const { return kept_; }
  BeamFrame current(const Machine& pc) const;

 private:
  bool wanted(std::uint64_t frame) const { return live_ || exports_wanted_.count(frame) > 0; }
  Machine::BeamMode mode_wanted(std::uint64_t frame_now) const;

  bool live_ = false;
  std::set<std::uint64_t> exports_wanted_;  // not yet decoded
  std::vector<BeamFrame> exports_pending_;  // decoded, a wait still going on
  std::vector<BeamFrame> exports_done_;
  std::deque<BeamFrame> kept_;
  std::uint64_t next_frame_ = 0;  // the first frame not yet decoded
};

}  // namespace dravel
