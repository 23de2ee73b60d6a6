#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/capture/trace_event_file.hpp"
#include "host/runs/forwarding_host.hpp"
#include "host/runs/scene_log.hpp"

namespace dravel {

class Machine;

// Writes a run's events to a Trace Event file (--trace) while a front end runs
// it: the host the machine is built with, passing every call on to the front
// end. Each retrace drains the machine's trace of port accesses and service calls
// into a frame's worth of events: the frame and its retrace, the timer interrupts
// as one slice with their count, the program's port writes grouped by device
// (those of interrupt handlers are counted on the timer's slice), the DOS and BIOS
// calls, and the scenes from the mode sets, each marked with the mode it shows. Only reads the machine; its tracing
// is switched on, which changes nothing the program sees.
class TracingHost : public ForwardingHost {
 public:
  TracingHost(TraceEventFile& file, Host& front_end) : ForwardingHost(front_end), file_(file) {}

  // A machine starts from power-on: its events from now on. A machine seen at a
  // retrace without this (one the front end built to replay to a frame) starts a
  // timeline of its own in the file from there.
  void attach(Machine& pc);
  // The run has ended: its last events.
  void end_run(Machine& pc);

  void retrace(std::uint64_t frame_number, Machine& pc) override;
  void mode_set(std::uint8_t mode) override;

 private:
  void begin_timeline(Machine& pc, std::uint64_t from_frame);
  void drain(Machine& pc);
  void mark_scene(const Machine& pc);
  void end_scene(Ticks at);

  TraceEventFile& file_;
  Machine* machine_ = nullptr;
  int timeline_ = 0;               // the process id of the machine's events
  std::uint64_t frames_seen_ = 0;  // the frame now being scanned
  Ticks drained_at_ = 0;
  std::uint64_t timer_interrupts_ = 0;
  SceneLog scenes_;
  std::optional<Ticks> scene_began_;  // the open scene's slice
  std::size_t open_scene_ = 0;
  bool scene_marked_ = true;
};

}  // namespace dravel
