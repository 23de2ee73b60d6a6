#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/runs/replaying_host.hpp"

namespace dravel {

// One machine of a run: built for `host` and run until its program ends; a seek
// may end it early by throwing SeekRequest out of it. `from_power_on` is true for
// the first machine, live from the start; the others replay to a frame first.
using MachineRun = std::function<void(Host& host, bool from_power_on)>;

// Runs a program so that it can be sent to any frame. The first machine runs
// live; a SeekRequest thrown at a live retrace abandons it, and a new machine
// replays the input recorded so far from power-on to that frame (at least frame
// 1, past the dialogue), then goes on live. `audio` switches the sound path on
// where a machine goes live.
void run_seekable(Host& live, bool audio, std::optional<std::uint64_t> esc_at_frame,
                  const ReplayingHost::LiveRetrace& at_live_retrace, const MachineRun& run_machine);

}  // namespace dravel
