#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "host/inspection/beam_watch.hpp"
#include "host/inspection/machine_snapshot.hpp"
#include "host/runs/replaying_host.hpp"
#include "host/runs/show_survey.hpp"

namespace dravel {

class Machine;

// Snapshots of the machine for the inspector, from the emulation thread to the
// window's. A snapshot is taken at a live retrace only while the inspector is open
// and has drawn the one before, so a closed inspector costs nothing. The first
// time it opens, a survey of the whole run (its length and scene starts, for the
// scrubber) is made on a thread of its own. While the beam's panel is shown the
// machine records the beam, and each snapshot holds its last frames.
class InspectorFeed {
 public:
  InspectorFeed() = default;
  ~InspectorFeed();
  InspectorFeed(const InspectorFeed&) = delete;
  InspectorFeed& operator=(const InspectorFeed&) = delete;

  // The window's thread.
  void set_wanted(bool wanted);
  void set_beam_wanted(bool wanted);
  bool fresh() const;
  // The newest snapshot (null before the first), now seen.
  const MachineSnapshot* take();
  std::optional<ShowSurvey> survey() const;

  // The emulation thread, at every live retrace; true when a new snapshot waits.
  // A running show is snapshot every few frames, which the eye cannot tell from
  // every frame in numbers; `every_frame` (paused, stepping) takes each one.
  bool offer(std::uint64_t frame_number, Machine& pc, const ReplayingHost& run, bool every_frame);

 private:
  mutable std::mutex mutex_;
  bool wanted_ = false;
  bool beam_wanted_ = false;
  bool fresh_ = false;
  std::unique_ptr<MachineSnapshot> back_ = std::make_unique<MachineSnapshot>();    // emulation thread
  std::unique_ptr<MachineSnapshot> middle_ = std::make_unique<MachineSnapshot>();  // shared
  std::unique_ptr<MachineSnapshot> front_;                                         // window's thread
  std::optional<ShowSurvey> survey_;

  // The emulation thread's own.
  std::uint64_t next_frame_ = 0;  // a live machine's retraces come one a frame
  std::uint64_t next_snapshot_frame_ = 0;
  PlayingRow playing_;
  std::array<WaveStrip, 31> waves_seen_{};
  BeamWatch beam_;
  std::thread surveyor_;
};

}  // namespace dravel
