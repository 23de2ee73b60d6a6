#include "host/runs/seekable_run.hpp"

#include <algorithm>

#include "host/runs/time_control.hpp"

namespace dravel {

void run_seekable(Host& live, bool audio, std::optional<std::uint64_t> esc_at_frame,
                  const ReplayingHost::LiveRetrace& at_live_retrace, const MachineRun& run_machine) {
  RunInput input(esc_at_frame);
  std::uint64_t live_from = 0;
  for (;;) {
    ReplayingHost host(input, &live, live_from, audio, at_live_retrace);
    try {
      run_machine(host, live_from == 0);
      return;
    } catch (const SeekRequest& seek) {
      live_from = std::max<std::uint64_t>(seek.frame, 1);
      input.forget_from(live_from);
    }
  }
}

}  // namespace dravel
