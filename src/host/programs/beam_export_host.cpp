#include "host/programs/beam_export_host.hpp"

#include <vector>

#include "host/inspection/beam_picture.hpp"

namespace dravel {

BeamExportHost::BeamExportHost(Capture& capture, Host& front_end) : ForwardingHost(front_end), capture_(capture) {
  watch_.want_frames(capture_.beam_frames());
}

void BeamExportHost::retrace(std::uint64_t frame_number, Machine& pc) {
  ForwardingHost::retrace(frame_number, pc);
  watch_.update(pc);
  write(watch_.take_exports());
}

void BeamExportHost::end_run(Machine& pc) { write(watch_.finish(pc)); }

void BeamExportHost::write(const std::vector<BeamFrame>& frames) {
  if (frames.empty()) return;
  std::vector<std::uint32_t> picture(std::size_t(beam_picture_width) * beam_picture_height);
  for (const BeamFrame& frame : frames) {
    draw_beam_picture(frame, BeamFilter{}, picture.data());
    capture_.present_beam(frame.frame, beam_json(frame), beam_picture_width, beam_picture_height, picture);
  }
}

}  // namespace dravel
