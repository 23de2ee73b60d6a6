#pragma once

#include <cstdint>
#include <optional>

#include "platform/far_pointer.hpp"

namespace dravel {

class Bus;

// The program's side of int 21h: one function for each DOS call the system makes.

// Function 0x09: the text at `text` up to its '$'.
void dos_print(Bus& pc, FarPointer text);
// Function 0x3D with access 0: a handle, or nothing when DOS refuses.
std::optional<std::uint16_t> dos_open_for_reading(Bus& pc, FarPointer name);
// Function 0x3F: the number of bytes read, or nothing on a read error.
std::optional<std::uint16_t> dos_read(Bus& pc, std::uint16_t handle, FarPointer buffer, std::uint16_t count);
// Function 0x42 with method 0: the file position `position` bytes from the start.
void dos_seek(Bus& pc, std::uint16_t handle, std::uint32_t position);
// Function 0x3E.
void dos_close(Bus& pc, std::uint16_t handle);
// Function 0x48: the new block's segment, or nothing when there is not enough memory.
std::optional<std::uint16_t> dos_allocate(Bus& pc, std::uint16_t paragraphs);
// Function 0x49.
void dos_free(Bus& pc, std::uint16_t segment);
// Function 0x4A on the block at `segment`; the result is not examined.
void dos_resize(Bus& pc, std::uint16_t segment, std::uint16_t paragraphs);
// Function 0x4C.
void dos_terminate(Bus& pc, std::uint8_t status);

}  // namespace dravel
