#include "platform/keyboard.hpp"

#include <algorithm>

namespace dravel {

void Keyboard::reset() {
  at_port_ = {};
  buffer_full_ = false;
  emptied_at_ = 0;
  sent_.clear();
}

void Keyboard::send(Ticks at, KeyStroke key) {
  auto later = std::upper_bound(sent_.begin(), sent_.end(), at, [](Ticks t, const Sent& s) { return t < s.at; });
  sent_.insert(later, {at, key});
}

std::uint8_t Keyboard::read(Ticks now) {
  if (buffer_full_) {
    buffer_full_ = false;
    emptied_at_ = now;
  }
  return at_port_.scan_code;
}

Ticks Keyboard::next_arrival() const {
  if (sent_.empty() || buffer_full_) return never;
  return std::max(sent_.front().at, emptied_at_ + byte_transfer_ticks);
}

void Keyboard::arrive() {
  at_port_ = sent_.front().key;
  sent_.pop_front();
  buffer_full_ = true;
}

}  // namespace dravel
