#pragma once

#include <cstdint>

namespace dravel {

class Bus;

// The decoded picture (a PictureBuffer), at offset 0 of its own block: a header,
// the palette of 256 red, green, blue entries and 320 x 200 pixels.
inline constexpr std::uint16_t picture_buffer_size = 64778;
inline constexpr std::uint16_t picture_palette_offset = 10;
inline constexpr std::uint16_t picture_pixels_offset = 778;

// Decodes the compressed block (of which `bytes_read` bytes came from the file)
// into the picture block. False when the stream is damaged: it runs past the
// buffer or ends before the buffer is full.
bool decode_picture(Bus& pc, std::uint16_t compressed_block, std::uint16_t picture_block, std::uint16_t bytes_read);
// The picture in the block at `picture_block` onto the mode 0x13 screen.
void show_picture(Bus& pc, std::uint16_t picture_block);
void copy_picture_pixels(Bus& pc, std::uint16_t picture_block);
void restore_picture_rows(Bus& pc, std::uint16_t picture_block, std::uint16_t first_row, std::uint16_t rows);

}  // namespace dravel
