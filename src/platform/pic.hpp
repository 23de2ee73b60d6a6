#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "platform/io_ports.hpp"
#include "platform/port_range.hpp"

namespace dravel {

// 8259 interrupt controller, master only: request, mask and in-service registers.
// The command port takes the non-specific end of interrupt; the other is the mask.
class Pic {
 public:
  static constexpr PortRange ports{pic_command_port, 2};

  void reset();
  std::uint8_t read(std::uint16_t port) const;
  void write(std::uint16_t port, std::uint8_t value);

  void raise(int irq) { request_ |= std::uint8_t(1u << irq); }
  // The line fell before its request was taken: the request is withdrawn.
  void lower(int irq) { request_ &= std::uint8_t(~(1u << irq)); }
  // The highest-priority request that is unmasked and not blocked by one in
  // service, or -1. Inline: the machine asks at every port and display access.
  int deliverable() const {
    const unsigned waiting = request_ & ~unsigned{mask_} & 0xFFu;
    if (!waiting) return -1;
    const int irq = std::countr_zero(waiting);
    // A line in service blocks itself and every line of lower priority.
    return in_service_ & ((2u << irq) - 1) ? -1 : irq;
  }
  void acknowledge(int irq);  // request -> in service
  // Nothing requested or in service, and `irq` unmasked: its request would be the
  // one deliverable.
  bool clear_for(int irq) const { return (request_ | in_service_ | (mask_ & (1u << irq))) == 0; }

  std::uint8_t mask() const { return mask_; }
  std::uint8_t in_service() const { return in_service_; }
  std::uint8_t requests() const { return request_; }
  // Interrupts taken on `irq` since the reset, for the host's trace.
  std::uint64_t taken(int irq) const { return taken_[irq & 7]; }

 private:
  std::uint8_t request_ = 0;
  std::uint8_t mask_ = 0;
  std::uint8_t in_service_ = 0;
  std::array<std::uint64_t, 8> taken_{};
};

}  // namespace dravel
