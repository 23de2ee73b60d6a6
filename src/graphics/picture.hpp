#pragma once

#include <cstdint>

namespace dravel {

class Machine;
struct ShowData;

inline constexpr std::uint16_t picture_buffer_size = 64778;  // header, palette, pixels
inline constexpr std::uint16_t picture_palette_offset = 10;
inline constexpr std::uint16_t picture_pixels_offset = 778;

// Decodes the compressed block (of which `bytes_read` bytes came from the file)
// into the picture block. False when the stream is damaged: it runs past the
// buffer or ends before the buffer is full.
bool decode_picture(Machine& pc, const ShowData& show, std::uint16_t bytes_read);
void show_picture(Machine& pc, const ShowData& show);
void copy_picture_pixels(Machine& pc, const ShowData& show);
void restore_picture_rows(Machine& pc, const ShowData& show, std::uint16_t first_row, std::uint16_t rows);

}  // namespace dravel
