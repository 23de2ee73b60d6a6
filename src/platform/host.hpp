#pragma once

#include <cstdint>
#include <optional>

#include "platform/frame.hpp"
#include "platform/key_stroke.hpp"

namespace dravel {

class Machine;

// What a front end sees of the machine. The machine calls these from its own
// (single) thread of emulated time; the system's code never sees them.
class Host {
 public:
  virtual ~Host() = default;

  // At the start of every vertical retrace: is the frame just scanned out wanted?
  // Only wanted frames are composed.
  virtual bool wants_frame(std::uint64_t frame_number) = 0;
  virtual void present_frame(std::uint64_t frame_number, const Frame& frame) = 0;

  // Once per retrace, after the frame: pull audio, pace to real time, feed keys,
  // or ask for the run to end (Machine::request_stop).
  virtual void retrace(std::uint64_t frame_number, Machine& pc) = 0;

  // int 16h found the BIOS key buffer empty: block until the user types a key.
  // nullopt when no more input can come.
  virtual std::optional<KeyStroke> wait_key(Machine& pc) = 0;

  // A byte the BIOS teletype put on the text screen (code page 437).
  virtual void text_output(std::uint8_t cp437) = 0;

  // int 10h set a mode; a window opens at the first graphics mode.
  virtual void mode_set(std::uint8_t mode) = 0;

  // The program waits in the foreground, at a read of a loop (Bus::poll and its
  // kin), after that read's events: its own stack is at its shallowest. Called
  // once each time the host asks for it (Machine::call_host_when_idle), for a front
  // end that stops the program between its steps.
  virtual void idle(Machine&) {}
};

}  // namespace dravel
