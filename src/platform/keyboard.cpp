#include "platform/keyboard.hpp"

#include <algorithm>

namespace dravel {

void Keyboard::schedule(Ticks at, std::uint8_t scan_code) {
  auto later = std::upper_bound(script_.begin(), script_.end(), at,
                                [](Ticks t, const auto& entry) { return t < entry.first; });
  script_.insert(later, {at, scan_code});
}

std::uint8_t Keyboard::take_scripted() {
  const std::uint8_t scan_code = script_.front().second;
  script_.pop_front();
  last_scan_code_ = scan_code;
  return scan_code;
}

}  // namespace dravel
