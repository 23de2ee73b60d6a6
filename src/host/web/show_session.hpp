#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/inspection/beam_watch.hpp"
#include "host/inspection/machine_snapshot.hpp"
#include "host/runs/replaying_host.hpp"
#include "host/runs/run_input.hpp"
#include "host/web/page_host.hpp"
#include "platform/machine.hpp"

namespace dravel {

// One run of the demo for the page: the virtual PC with the page as its front end,
// the data files in /data of the page's file system. The run's input (the
// dialogue's keys, the keys sent at each retrace) is recorded as it comes, so that
// another run can make any of its frames again: a run given input and a frame
// replays it headless from power-on up to that frame, and is the page's from there.
class ShowSession {
 public:
  struct End {
    int status = 0;
    std::string message;  // empty after a normal end
  };

  // What the program waits for at a key wait: the dialogue's two questions.
  enum class Question { none, device, rate };

  ShowSession() : ShowSession(RunInput{}, 0) {}
  ShowSession(RunInput input, std::uint64_t live_from);

  // The machine the page's runs are made on.
  static MachineConfig machine_config();

  // Runs the program from DOS's start to its end. It stops for the page at every
  // retrace and key wait (returning to the page, which resumes it from there).
  void run();

  // The dialogue's question while the BIOS waits for a key on the text screen.
  Question question() const;

  PageHost& host() { return host_; }
  Machine& machine() { return *pc_; }
  // The frame the run is in: the last one whose retrace has come, -1 before the
  // first. A frame is the state from its retrace to the next (what a snapshot of it
  // shows), while the machine's frame count turns over 37 lines after the retrace.
  std::int64_t frame() const;
  const std::optional<End>& end() const { return end_; }
  const RunInput& input() const { return input_; }
  // The first frame the page sees, those before it replayed (0 for none).
  std::uint64_t live_from() const { return live_from_; }
  // The scenes begun so far, in the replay too.
  const SceneLog& scenes() const { return replay_.scenes(); }

  // The machine as it stands, for the inspector; and that snapshot again.
  const MachineSnapshot& inspect();
  const MachineSnapshot& snapshot() const { return *snapshot_; }

  // The beam while the inspector's panel watches it: the machine records it from
  // the next retrace on. A look at its frames now, the oldest first and last the
  // one the beam is in, as far as it has come; and those of that look again.
  void watch_beam(bool watched) { beam_.set_live(watched); }
  const std::vector<BeamFrame>& look_at_beam();
  const std::vector<BeamFrame>& beam_frames() const { return beam_frames_; }

 private:
  // The one function the build lets catch, by its mangled name (so never inlined):
  // the program's ends are exceptions, and catching costs speed wherever allowed.
  [[gnu::noinline]] End run_program();

  PageHost host_;
  RunInput input_;
  std::uint64_t live_from_;
  ReplayingHost replay_;
  std::unique_ptr<Machine> pc_;
  std::optional<End> end_;
  // The inspector's: the row playing, followed at every live retrace, the wave
  // strips drawn so far and the last snapshot.
  PlayingRow playing_;
  std::array<WaveStrip, 31> waves_seen_{};
  std::unique_ptr<MachineSnapshot> snapshot_ = std::make_unique<MachineSnapshot>();
  BeamWatch beam_;
  std::vector<BeamFrame> beam_frames_;
};

}  // namespace dravel
