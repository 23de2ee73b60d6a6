#pragma once

#include <cstdint>

#include "host/capture/capture.hpp"
#include "host/inspection/beam_watch.hpp"
#include "host/runs/forwarding_host.hpp"

namespace dravel {

class Machine;

// The frames --beam asks for, drawn and written through the capture as the run
// completes them: the host the machine is built with, passing every call on to the
// front end behind it. Only reads the machine; its recording of the beam is on
// only from the retrace before each frame asked for until that frame is complete.
class BeamExportHost : public ForwardingHost {
 public:
  BeamExportHost(Capture& capture, Host& front_end);

  // A machine at power-on, before its program runs.
  void attach(Machine& pc) { watch_.update(pc); }
  // The run has ended: the frames it reached that are not yet written, as far as
  // they came.
  void end_run(Machine& pc);

  void retrace(std::uint64_t frame_number, Machine& pc) override;

 private:
  void write(const std::vector<BeamFrame>& frames);

  Capture& capture_;
  BeamWatch watch_;
};

}  // namespace dravel
