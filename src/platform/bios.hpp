#pragma once

#include <cstdint>
#include <deque>

#include "platform/bios_data_area.hpp"  // the words the BIOS keeps, for its users
#include "platform/host.hpp"
#include "platform/registers.hpp"

namespace dravel {

class Machine;

inline constexpr std::uint16_t text_screen_segment = 0xB800;  // the colour text modes' screen

// int 10h (mode set, cursor, teletype into the text screen at B800), int 16h
// (wait for a key) and the BIOS's own handlers of IRQ 0, which advances the time of
// day, and of IRQ 1, which queues keys for int 16h.
class Bios {
 public:
  explicit Bios(Machine& pc) : pc_(pc) {}

  void reset();
  void video(Registers& r);
  void keyboard(Registers& r);
  void teletype(std::uint8_t ch);
  void timer_tick();
  void keyboard_interrupt();

  // Keys the keyboard handler queued that int 16h has not yet returned.
  std::size_t queued_keys() const { return keys_.size(); }

  std::uint8_t cursor_column() const;
  std::uint8_t cursor_row() const;

 private:
  void set_mode(std::uint8_t mode);
  void set_cursor(std::uint8_t row, std::uint8_t column);
  void scroll_up();

  Machine& pc_;
  std::deque<KeyStroke> keys_;
};

}  // namespace dravel
