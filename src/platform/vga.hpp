#pragma once

#include <cstdint>

#include "platform/frame.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// IBM VGA: sequencer, CRTC, DAC, input status 1, four 64 KiB planes behind the
// window at A000, and the scan-out that composes each frame.
class Vga {
 public:
  void reset();                     // power-on: text mode 0x03 state
  void set_mode(std::uint8_t mode); // what the BIOS mode set does to the adapter

  std::uint8_t read_port(std::uint16_t port, Ticks now);
  void write_port(std::uint16_t port, std::uint8_t value, Ticks now);
  // Until when a read of `port` keeps giving what it gives at `now` (now: no promise).
  Ticks stable_until(std::uint16_t port, Ticks now) const;

  std::uint8_t read_window(std::uint16_t offset);
  void write_window(std::uint16_t offset, std::uint8_t value);

  // The start of a vertical retrace: compose the frame just scanned (if `frame` is
  // not null), then latch the start address for the next one.
  void start_retrace(Frame* frame);
};

}  // namespace dravel
