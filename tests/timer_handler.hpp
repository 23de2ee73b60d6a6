#pragma once

// IRQ 0 taken over as the player takes it, for a handler of the test's own.

#include <cstdint>
#include <utility>

#include "platform/io_ports.hpp"
#include "platform/machine.hpp"
#include "platform/memory_map.hpp"

namespace dravel::testing {

// `handler` as the routine of interrupt 08h, and timer channel 0 counting down
// from `divisor` in mode 3, as the BIOS sets it: an interrupt every `divisor`
// ticks of the timer's 1,193,180 Hz (47 for 25 kHz). The interrupt flag and the
// PIC's mask stay as they are, and the handler sends its own end of interrupt.
inline void install_timer_handler(Machine& pc, std::uint16_t divisor, Machine::HostRoutine handler) {
  pc.memory.write_far_pointer(timer_vector, pc.add_routine(std::move(handler)));
  pc.out8(pit_control_port, 0x36);  // channel 0, low byte then high byte, mode 3, binary
  pc.out8(pit_channel0_port, std::uint8_t(divisor));
  pc.out8(pit_channel0_port, std::uint8_t(divisor >> 8));
}

}  // namespace dravel::testing
