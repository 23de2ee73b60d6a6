#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/machine.hpp"

namespace dravel {

// What answers a port on a machine so configured: the trace groups the writes by
// it, and the beam colours the accesses.
enum class PortDevice : std::uint8_t {
  pic,
  pit,
  keyboard,
  speaker,
  vga_sequencer,
  vga_crtc,
  vga_dac,
  vga_other,
  lpt1,
  lpt2,
  sound_blaster,
  other,
  vga_graphics,  // after the rest, so that the trace's tracks keep their numbers
  count
};

inline constexpr std::array<std::string_view, std::size_t(PortDevice::count)> port_device_names = {
    "PIC",
    "PIT",
    "keyboard controller",
    "speaker (port 61h)",
    "VGA sequencer",
    "VGA CRTC",
    "VGA DAC",
    "VGA other",
    "LPT1",
    "LPT2",
    "Sound Blaster",
    "other ports",
    "VGA graphics controller"};

PortDevice port_device(std::uint16_t port, const MachineConfig& config);

}  // namespace dravel
