/*
 * Turns port writes into channel 0's period or calls on the speaker. A control word settles how
 * the count bytes after it are joined, and a count acts only once it is whole. Only a finished
 * channel 0 count returns true.
 */
#include "platform/pit.hpp"

#include "platform/pc_speaker.hpp"

namespace dravel {

namespace {
constexpr std::uint8_t access_low = 1, access_high = 2;  // else 3: low byte, then high byte
}  // namespace

void Pit::reset() {
  channel0_ = {};
  channel2_ = {};
  channel0_period_ = period_of(0);  // the BIOS's 65,536: 18.2 Hz
}

bool Pit::write(std::uint16_t port, std::uint8_t value, Ticks now) {
  if (port == pit_control_port) {
    const unsigned channel = value >> 6;
    const std::uint8_t access = (value >> 4) & 3;
    if (access == 0 || (channel != 0 && channel != 2)) return false;  // latch, channel 1, read-back
    Access& a = channel == 0 ? channel0_ : channel2_;
    // Clearing high_next drops a half-written count, so the next byte is taken as a first one.
    // Channel 0's period stays until a new count is whole.
    a = {std::uint8_t((value >> 1) & 7), access, false, 0};
    if (channel == 2) speaker_.channel2_control(a.mode, now);
    return false;
  }
  if (port != pit_channel0_port && port != pit_channel2_port) return false;

  Access& a = port == pit_channel0_port ? channel0_ : channel2_;
  std::uint16_t count = 0;
  if (a.access == access_low) {
    count = value;
  } else if (a.access == access_high) {
    count = std::uint16_t(value << 8);
  } else if (!a.high_next) {
    a.low = value;
    a.high_next = true;
    return false;
  } else {
    a.high_next = false;
    // 0x34 and then 0x12 give 0x1234.
    count = std::uint16_t(a.low | (value << 8));
  }
  if (port == pit_channel2_port) {
    speaker_.channel2_count(count, now);
    return false;
  }
  channel0_period_ = period_of(count);
  return true;
}

std::uint8_t Pit::read(std::uint16_t) const { return 0; }

}  // namespace dravel
