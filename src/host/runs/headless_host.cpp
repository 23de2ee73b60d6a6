#include "host/runs/headless_host.hpp"

#include "host/runs/exit_status.hpp"
#include "platform/machine.hpp"

namespace dravel {

void HeadlessHost::present_frame(std::uint64_t frame_number, const Frame& frame) {
  capture_.present_frame(frame_number, frame);
  if (auto line = capture_.progress_line(RecordProgress::Clock::now())) console_.progress(*line);
}

void HeadlessHost::take_audio(Machine& pc) {
  if (!capture_.wants_audio()) return;
  pcm_.clear();
  pc.audio.render_until(pc.now(), pcm_);
  capture_.add_audio(pcm_);
}

void HeadlessHost::retrace(std::uint64_t frame_number, Machine& pc) {
  frames_seen_ = frame_number + 1;
  take_audio(pc);
  if (capture_.failure()) {
    pc.request_stop(front_end_failure_status, *capture_.failure());
    return;
  }
  console_.poll(pc);
}

void HeadlessHost::mode_set(std::uint8_t mode) {
  console_.mode_set(mode);
  capture_.mode_set(mode);
  scenes_.mode_set(mode, frames_seen_);
}

}  // namespace dravel
