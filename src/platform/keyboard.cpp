#include "platform/keyboard.hpp"

#include <algorithm>

namespace dravel {

void Keyboard::reset() {
  data_ = 0;
  buffer_full_ = false;
  emptied_at_ = 0;
  sent_.clear();
}

void Keyboard::send(Ticks at, KeyStroke key) {
  auto later = std::upper_bound(sent_.begin(), sent_.end(), at,
                                [](Ticks t, const Sent& s) { return t < s.at; });
  sent_.insert(later, {at, key});
}

std::uint8_t Keyboard::read(Ticks now) {
  if (buffer_full_) {
    buffer_full_ = false;
    emptied_at_ = now;
  }
  return data_;
}

Ticks Keyboard::next_arrival() const {
  if (sent_.empty() || buffer_full_) return never;
  return std::max(sent_.front().at, emptied_at_ + byte_transfer_ticks);
}

KeyStroke Keyboard::arrive() {
  const KeyStroke key = sent_.front().key;
  sent_.pop_front();
  data_ = key.scan_code;
  buffer_full_ = true;
  return key;
}

}  // namespace dravel
