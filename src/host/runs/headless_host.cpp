/*
 * Runs the show without a window, handing its frames, sound and mode changes to the capture and
 * the console. Each retrace takes the sound first, then asks for a stop if the capture has failed
 * or the time is up, and otherwise polls the console. The frame count it keeps dates the mode
 * changes in the scene log.
 */
#include "host/runs/headless_host.hpp"

#include <algorithm>
#include <string>

#include "host/runs/exit_status.hpp"
#include "platform/machine.hpp"

namespace dravel {
namespace {

// Where the show was, by the scenes begun so far.
std::string where_in_the_show(const SceneLog& scenes) {
  // The smaller count keeps the index below inside scene_names, however many scenes were logged.
  const std::size_t begun = std::min(scenes.scene_starts().size(), scene_names.size());
  if (begun == 0) return "before the first scene";
  return "in the " + std::string(scene_names[begun - 1]) + " scene";
}

}  // namespace

void HeadlessHost::present_frame(std::uint64_t frame_number, const Frame& frame) {
  capture_.present_frame(frame_number, frame);
  if (auto line = capture_.progress_line(RecordProgress::Clock::now())) console_.progress(*line);
}

void HeadlessHost::take_audio(Machine& pc) {
  if (!capture_.wants_audio()) return;
  // The buffer is reused, so samples already handed over must go first.
  pcm_.clear();
  pc.audio.render_until(pc.now(), pcm_);
  capture_.add_audio(pcm_);
}

void HeadlessHost::retrace(std::uint64_t frame_number, Machine& pc) {
  frames_seen_ = frame_number + 1;
  // Comes before the checks, so a run stopped at this retrace still has its sound up to now.
  take_audio(pc);
  if (capture_.failure()) {
    pc.request_stop(front_end_failure_status, "");  // the report names the failure
    return;
  }
  if (pc.now() >= Ticks{max_seconds_} * ticks_per_second) {
    pc.request_stop(headless_bound_status, "stopped at frame " + std::to_string(frame_number) + " " +
                                               where_in_the_show(scenes_) + ": the run went on past " +
                                               std::to_string(max_seconds_) + " s of virtual time (--max-seconds)");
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
