#pragma once

#include <cstdint>
#include <optional>

#include "host/capture/capture.hpp"
#include "host/inspection/beam_watch.hpp"
#include "platform/host.hpp"

namespace dravel {

class Machine;

// The frames --beam asks for, drawn and written through the capture as the run
// completes them: the host the machine is built with, passing every call on to the
// front end behind it. Only reads the machine; its recording of the beam is on
// only from the retrace before each frame asked for until that frame is complete.
class BeamExportHost : public Host {
 public:
  BeamExportHost(Capture& capture, Host& front_end);

  // A machine at power-on, before its program runs.
  void attach(Machine& pc) { watch_.update(pc); }
  // The run has ended: the frames it reached that are not yet written, as far as
  // they came.
  void end_run(Machine& pc);

  bool wants_frame(std::uint64_t frame_number) override { return front_end_.wants_frame(frame_number); }
  void present_frame(std::uint64_t frame_number, const Frame& frame) override {
    front_end_.present_frame(frame_number, frame);
  }
  void retrace(std::uint64_t frame_number, Machine& pc) override;
  std::optional<KeyStroke> wait_key(Machine& pc) override { return front_end_.wait_key(pc); }
  void text_output(std::uint8_t cp437) override { front_end_.text_output(cp437); }
  void mode_set(std::uint8_t mode) override { front_end_.mode_set(mode); }
  void idle(Machine& pc) override { front_end_.idle(pc); }

 private:
  void write(const std::vector<BeamFrame>& frames);

  Capture& capture_;
  Host& front_end_;
  BeamWatch watch_;
};

}  // namespace dravel
