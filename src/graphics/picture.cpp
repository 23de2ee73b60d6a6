#include "graphics/picture.hpp"

#include <algorithm>

#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t picture_file_header = 6;
constexpr std::uint8_t run_marker = 0xFF;
constexpr std::uint16_t screen_row_bytes = 320;

// `words` 16-bit moves from the picture's pixels at `from` to the screen at the
// same offset.
void copy_pixel_words(Bus& pc, std::uint16_t picture_block, std::uint16_t from, std::uint32_t words) {
  pc.copy_words({vga::display_segment, from}, {picture_block, std::uint16_t(picture_pixels_offset + from)}, words);
}

}  // namespace

// Items are a literal byte, or 0xFF count value for a run. The stream has no end
// marker: it ends with the item that fills the buffer. A run that would overflow
// the buffer fills it to the end, and a stream that runs out of bytes stops where
// it is; both are damaged. Both blocks are DOS memory blocks, in conventional
// memory, so their bytes are reached directly.
bool decode_picture(Bus& pc, std::uint16_t compressed_block, std::uint16_t picture_block, std::uint16_t bytes_read) {
  const std::uint8_t* const stream = pc.memory.data() + FarPointer{compressed_block, 0}.linear();
  std::uint8_t* const picture = pc.memory.data() + FarPointer{picture_block, 0}.linear();
  std::uint32_t in = picture_file_header;
  std::uint32_t out = 0;
  while (out < picture_buffer_size) {
    if (in >= bytes_read) return false;
    const std::uint8_t b = stream[in++];
    if (b != run_marker) {
      picture[out++] = b;
      continue;
    }
    if (in + 2 > bytes_read) return false;
    const std::uint32_t count = stream[in];
    const std::uint8_t value = stream[in + 1];
    in += 2;
    const bool overflows = out + count > picture_buffer_size;
    const std::uint32_t end = overflows ? picture_buffer_size : out + count;
    std::fill(picture + out, picture + end, value);
    out = end;
    if (overflows) return false;
  }
  return true;
}

void show_picture(Bus& pc, std::uint16_t picture_block) {
  for (unsigned n = 0; n < 256; ++n) {
    pc.out8(vga::dac_write_index, std::uint8_t(n));
    for (unsigned k = 0; k < 3; ++k) {
      pc.out8(vga::dac_data, pc.read8(picture_block, std::uint16_t(picture_palette_offset + 3 * n + k)));
    }
  }
  copy_picture_pixels(pc, picture_block);
}

void copy_picture_pixels(Bus& pc, std::uint16_t picture_block) { copy_pixel_words(pc, picture_block, 0, 64000 / 2); }

void restore_picture_rows(Bus& pc, std::uint16_t picture_block, std::uint16_t first_row, std::uint16_t rows) {
  copy_pixel_words(pc, picture_block, std::uint16_t(first_row * screen_row_bytes),
                   std::uint32_t{rows} * screen_row_bytes / 2);
}

}  // namespace dravel
