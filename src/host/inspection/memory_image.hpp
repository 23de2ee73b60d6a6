#pragma once

#include <array>
#include <cstdint>

#include "platform/vga.hpp"

namespace dravel {

struct MachineSnapshot;

// Display memory as the inspector draws it: an image 320 pixels wide, one of
// these views of the four planes.
enum class MemoryView { chain4, planes_as_scanned, plane0, plane1, plane2, plane3 };

inline constexpr std::array<const char*, 6> memory_view_names = {"chain 4: the CPU's window in mode 13h",
                                                                 "the four planes, scanned unchained",
                                                                 "plane 0",
                                                                 "plane 1",
                                                                 "plane 2",
                                                                 "plane 3"};
inline constexpr int memory_image_width = 320;
// The tallest view's rows: every plane offset, four pixels each, at 80 a line.
inline constexpr int memory_image_largest_rows = (Vga::plane_size + 79) / 80;

// The view that shows memory as the CRTC scans it in the mode now set.
MemoryView scanned_view(const MachineSnapshot& s);
int memory_image_rows(MemoryView view);

// The 8-bit value the DAC drives for a 6-bit component.
constexpr std::uint8_t dac_8bit(std::uint8_t six) { return std::uint8_t(six << 2 | six >> 4); }

// Draws `view` into `out` (memory_image_width x memory_image_rows(view) pixels),
// each byte's palette index through `colours`: the caller's pixel format.
void draw_memory_image(const MachineSnapshot& s, MemoryView view, const std::array<std::uint32_t, 256>& colours,
                       std::uint32_t* out);

}  // namespace dravel
