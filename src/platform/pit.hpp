#pragma once

#include <cstdint>

#include "platform/io_ports.hpp"
#include "platform/port_range.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

class PcSpeaker;

// 8253/8254 timer. Channel 0 is the system clock: mode 3 at 1,193,180 / divisor Hz,
// raising IRQ 0 once per period (divisor 0 counts 65,536, the BIOS's own rate).
// Channel 2 belongs to the speaker: its control words and counts go to PcSpeaker.
class Pit {
 public:
  static constexpr PortRange ports{pit_channel0_port, 4};  // channels 0 to 2, control

  explicit Pit(PcSpeaker& speaker) : speaker_(speaker) {}

  void reset();
  // Returns true when channel 0 got a new divisor (the machine re-arms IRQ 0).
  bool write(std::uint16_t port, std::uint8_t value, Ticks now);
  std::uint8_t read(std::uint16_t port) const;

  std::uint32_t channel0_divisor() const { return std::uint32_t(channel0_period_ / ticks_per_pit_clock); }
  // Asked at every timer request, so kept from the divisor's write.
  Ticks channel0_period() const { return channel0_period_; }

 private:
  struct Access {
    std::uint8_t mode = 3;    // bits 3-1 of the control word
    std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool high_next = false;   // low/high flip-flop
    std::uint8_t low = 0;
  };
  PcSpeaker& speaker_;
  Access channel0_{};
  Access channel2_{};
  static constexpr Ticks period_of(std::uint16_t divisor) {
    return (divisor == 0 ? 65536u : divisor) * ticks_per_pit_clock;
  }
  Ticks channel0_period_ = period_of(0);
};

}  // namespace dravel
