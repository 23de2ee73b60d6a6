#pragma once

#include <cstdint>
#include <deque>

#include "platform/io_ports.hpp"
#include "platform/key_stroke.hpp"
#include "platform/port_range.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// The keyboard and its controller's data port 0x60. The port shows the last byte
// the keyboard sent, whether or not IRQ 1 is masked; the controller raises IRQ 1
// when a byte comes in and lowers it when the port is read. Until that byte has
// been read the controller holds the keyboard back, so a key tapped while nobody
// reads the port is still there when somebody does; the next byte follows a
// transfer time after the read.
class Keyboard {
 public:
  static constexpr PortRange ports{keyboard_data_port, 1};
  // A PS/2 byte takes about a millisecond on the wire.
  static constexpr Ticks byte_transfer_ticks = ticks_per_microsecond * 1000;

  void reset();
  // The keyboard sends `key` (make, or break with bit 7 of the scan code) at `at`.
  void send(Ticks at, KeyStroke key);

  // The character code the host gave with the byte at the port: what the BIOS's
  // tables would make of that scan code with the shift state of the moment.
  std::uint8_t char_code() const { return at_port_.char_code; }
  std::uint8_t read(Ticks now);  // empties the output buffer
  // When the next byte can enter the output buffer, or never.
  Ticks next_arrival() const;
  void arrive();  // it enters now

  // What the keyboard has yet to send, in time order, for a host that records
  // the keys of a run.
  struct Sent {
    Ticks at;
    KeyStroke key;
  };
  const std::deque<Sent>& queued() const { return sent_; }

 private:
  KeyStroke at_port_;
  bool buffer_full_ = false;
  Ticks emptied_at_ = 0;
  std::deque<Sent> sent_;
};

}  // namespace dravel
