#include "platform/pic.hpp"

namespace dravel {

void Pic::reset() {
  request_ = 0;
  mask_ = 0;
  in_service_ = 0;
  taken_.fill(0);
}

std::uint8_t Pic::read(std::uint16_t port) const { return port == pic_command_port ? request_ : mask_; }

void Pic::write(std::uint16_t port, std::uint8_t value) {
  if (port != pic_command_port) {
    mask_ = value;
    return;
  }
  // Non-specific EOI: clears the highest-priority line in service (the lowest bit).
  if (value == end_of_interrupt) in_service_ &= std::uint8_t(in_service_ - 1);
}

void Pic::acknowledge(int irq) {
  request_ &= std::uint8_t(~(1u << irq));
  in_service_ |= std::uint8_t(1u << irq);
  ++taken_[irq];
}

}  // namespace dravel
