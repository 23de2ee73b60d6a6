#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "platform/virtual_time.hpp"

namespace dravel {

// The keyboard controller's data port 0x60: the last scan code the keyboard sent,
// readable whether or not IRQ 1 is masked. Scripted scan codes arrive at set times.
class Keyboard {
 public:
  void reset() { last_scan_code_ = 0; script_.clear(); }
  std::uint8_t read() const { return last_scan_code_; }
  void receive(std::uint8_t scan_code) { last_scan_code_ = scan_code; }

  // Scan codes to arrive at given virtual times, in time order.
  void schedule(Ticks at, std::uint8_t scan_code);
  Ticks next_scripted() const { return script_.empty() ? never : script_.front().first; }
  std::uint8_t take_scripted();

 private:
  std::uint8_t last_scan_code_ = 0;
  std::deque<std::pair<Ticks, std::uint8_t>> script_;
};

}  // namespace dravel
