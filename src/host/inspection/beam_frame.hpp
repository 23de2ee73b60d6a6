#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/runs/port_devices.hpp"
#include "platform/beam_recording.hpp"
#include "platform/machine.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// One frame as the CRTC scans it, from line 0, dot 0 to the end of line 448: every
// port access, interrupt and wait the machine recorded in it (beam_recording.hpp),
// each placed where the beam was when it happened. The grid is the 25.175 MHz
// timing of the 320 x 200 modes: 449 lines of 800 dots; the picture is lines 0 to
// 399 by dots 0 to 639; the vertical retrace is lines 412 to 414, the horizontal
// sync dots 656 to 751 of every line (the VGA's standard 640-dot timing).
inline constexpr int beam_lines = int(lines_per_frame);
inline constexpr int beam_dots = int(dots_per_line);
inline constexpr int beam_visible_lines = 400;
inline constexpr int beam_visible_dots = 640;
inline constexpr int beam_vertical_retrace_first = 412, beam_vertical_retrace_last = 414;
inline constexpr int beam_horizontal_sync_first = 656, beam_horizontal_sync_last = 751;

// A place on the grid, from a time in the frame.
struct BeamPlace {
  int line = 0;
  int dot = 0;
  friend bool operator==(const BeamPlace&, const BeamPlace&) = default;
};
BeamPlace beam_place(Ticks in_frame);
// The time in the frame in nanoseconds (whole, rounded down).
std::uint64_t beam_nanoseconds(Ticks in_frame);

struct BeamFrame {
  std::uint64_t frame = 0;
  // What of the frame was recorded, in ticks from its start: all of it
  // (0 to ticks_per_frame) once the frame is over, unless the recording began
  // inside it.
  Ticks recorded_from = 0, recorded_to = 0;
  // All of the frame recorded, and every wait that reaches into it ended.
  bool complete = false;

  struct Access {
    Ticks at;  // in the frame
    std::uint16_t port;
    std::uint8_t value;
    bool write;
    bool in_interrupt;
    PortDevice device;
  };
  struct Interrupt {
    Ticks at;
    std::uint8_t irq;
  };
  // A wait's span in this frame: from its first read (or the frame's start, when it
  // began before) to the read that ended it (or the end of what was recorded).
  struct Wait {
    Ticks from, to;
    Ticks first_read;     // the machine's tick: the wait's name while it goes on
    std::uint64_t reads;  // all of the wait's, once it has ended
    std::uint16_t port;
    std::uint8_t mask, want;
    bool in_interrupt;
    bool began_before;  // this frame
    bool ended;
    bool ends_after;  // this frame
  };
  std::vector<Access> accesses;  // in time order
  std::vector<Interrupt> interrupts;
  std::vector<Wait> waits;  // by their first read
};

// Frame `frame` from the recording, as far as the machine has come (`now`); the
// devices by `config`'s ports.
BeamFrame beam_frame(const BeamRecording& recording, std::uint64_t frame, Ticks now, const MachineConfig& config);

// The waits of `frame` still going on at its decoding, with their ends from the
// recording where they have come since; true when the frame is now complete.
bool end_waits(BeamFrame& frame, const BeamRecording& recording);

// The frame's data as one JSON object (the same bytes for the same frame).
std::string beam_json(const BeamFrame& frame);

}  // namespace dravel
