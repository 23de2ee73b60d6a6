#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/inspection/beam_frame.hpp"

namespace dravel {

// The beam panel's picture of a frame, which the window, the page and --beam all
// draw: a pixel for every scan line and every two dots of it. The picture's area
// and the blanking are told apart, the vertical retrace and the horizontal sync
// are bands across them; each wait tints the lines it covers, under the marks;
// each access is a mark in its device's colour (a write filled, a read hollow, an
// interrupt handler's fainter than the foreground's), each interrupt a white tick
// where it was taken. What was not recorded is dark.
inline constexpr int beam_picture_width = beam_dots / 2;
inline constexpr int beam_picture_height = beam_lines;
inline constexpr int beam_dots_per_pixel = 2;

// What the picture shows: the accesses of the devices whose bits are set (one a
// PortDevice), the interrupts and the waits.
struct BeamFilter {
  std::uint32_t devices = (1u << std::size_t(PortDevice::count)) - 1;
  bool interrupts = true;
  bool waits = true;
  bool shows(PortDevice device) const { return devices >> std::size_t(device) & 1; }
};

// The devices as the panels colour and filter them, the sound devices together;
// colours as 0x00RRGGBB.
struct BeamDeviceGroup {
  const char* name;
  std::uint32_t colour;
  std::uint32_t devices;  // a bit a PortDevice
};
constexpr std::uint32_t beam_device_bit(PortDevice device) { return 1u << std::size_t(device); }
inline constexpr std::array<BeamDeviceGroup, 10> beam_device_groups = {{
    {"DAC", 0xFF5C9A, beam_device_bit(PortDevice::vga_dac)},
    {"CRTC", 0xFFD23F, beam_device_bit(PortDevice::vga_crtc)},
    {"sequencer", 0x3FD6FF, beam_device_bit(PortDevice::vga_sequencer)},
    {"graphics", 0x9CFF6A, beam_device_bit(PortDevice::vga_graphics)},
    {"other VGA", 0xB8B8C8, beam_device_bit(PortDevice::vga_other)},
    {"sound", 0xFF8A2A,
     beam_device_bit(PortDevice::sound_blaster) | beam_device_bit(PortDevice::lpt1) |
         beam_device_bit(PortDevice::lpt2) | beam_device_bit(PortDevice::speaker)},
    {"PIC", 0xB090FF, beam_device_bit(PortDevice::pic)},
    {"PIT", 0x50F0A0, beam_device_bit(PortDevice::pit)},
    {"keyboard", 0x8AB8FF, beam_device_bit(PortDevice::keyboard)},
    {"other ports", 0x909090, beam_device_bit(PortDevice::other)},
}};
std::uint32_t beam_device_colour(PortDevice device);
inline constexpr std::uint32_t beam_interrupt_colour = 0xFFFFFF;
inline constexpr std::uint32_t beam_wait_colour = 0x3A5C8C;
inline constexpr std::uint32_t beam_handler_wait_colour = 0x7A4A86;

// Draws the picture into `out`, beam_picture_width x beam_picture_height pixels.
void draw_beam_picture(const BeamFrame& frame, const BeamFilter& filter, std::uint32_t* out);

// The frame's time at a point of the picture.
Ticks beam_time_at(int x, int y);

// What lies under a point of the picture: the nearest shown access or interrupt
// a few pixels around it, else the shown wait whose span covers it.
struct BeamHit {
  enum class Kind { none, access, interrupt, wait };
  Kind kind = Kind::none;
  std::size_t index = 0;
};
BeamHit beam_hit(const BeamFrame& frame, const BeamFilter& filter, int x, int y);

// The shown accesses around the frame's time `at`: up to `each_side` before it
// and as many from it on, as indices, in time order.
std::vector<std::size_t> beam_accesses_around(const BeamFrame& frame, const BeamFilter& filter, Ticks at,
                                              std::size_t each_side);

// Each in words, for the panels: the port and value, the device, whether an
// interrupt handler made it, and the microsecond in the frame with the line and dot.
std::string describe_access(const BeamFrame::Access& access);
std::string describe_interrupt(const BeamFrame::Interrupt& interrupt);
std::string describe_wait(const BeamFrame::Wait& wait);
// "Frame 3000" and how much of it there is; how many of each it holds.
std::string describe_frame(const BeamFrame& frame);
std::string describe_counts(const BeamFrame& frame);

}  // namespace dravel
