#include "show/phone_scene.hpp"

#include <array>
#include <cstdint>

#include "graphics/bitmap_text.hpp"
#include "graphics/display_control.hpp"
#include "graphics/picture.hpp"
#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"
#include "player/player_data.hpp"
#include "show/show_data.hpp"
#include "show/show_run.hpp"

namespace dravel {

namespace {

constexpr std::uint8_t first_picture_entry = 16;
constexpr int entries_per_frame = 2;
constexpr int fade_frames = 120;  // entries 16 to 255, two a frame
constexpr std::uint8_t text_colour = 15;

// Row × 320 + column of each line of the list.
constexpr std::array<std::uint16_t, 6> line_positions{6432, 10888, 15368, 19848, 32024, 36488};

void set_grey(Bus& pc, std::uint8_t entry, std::uint8_t level) {
  const std::uint8_t grey[3] = {level, level, level};
  write_palette(pc, entry, 1, grey);
}

// Entries 16 to 255 take the picture's colours, two a frame. The DAC index is set
// once; the DAC's own index step carries the stream from entry to entry.
void reveal_picture_colours(Bus& pc, const ShowData& show) {
  pc.out8(vga::dac_write_index, first_picture_entry);
  std::uint16_t source = picture_palette_offset + 3 * first_picture_entry;
  for (int frame = 0; frame < fade_frames; ++frame) {
    for (int i = 0; i < 3 * entries_per_frame; ++i) pc.out8(vga::dac_data, pc.read8(show.picture_block, source++));
    wait_retrace(pc);
  }
}

void hide_picture_colours(Bus& pc) {
  pc.out8(vga::dac_write_index, first_picture_entry);
  for (int frame = 0; frame < fade_frames; ++frame) {
    for (int i = 0; i < 3 * entries_per_frame; ++i) pc.out8(vga::dac_data, 0);
    wait_retrace(pc);
  }
}

}  // namespace

bool phone_scene(Bus& pc, ShowData& show, PlayerData& player) {
  player.NoteCounter = 0;
  Registers mode{.ax = 0x13};
  pc.int10(mode);

  // Entries 0 to 254 black; 255 is left to the reveal.
  pc.out8(vga::dac_write_index, 0);
  for (int i = 0; i < 255 * 3; ++i) pc.out8(vga::dac_data, 0);
  copy_picture_pixels(pc, show.picture_block);
  reveal_picture_colours(pc, show);

  set_grey(pc, text_colour, 63);
  const FarPointer font = pc.memory.far_pointer_to(show.TextFont.data());
  FarPointer text = pc.memory.far_pointer_to(show.PhoneList.data());
  for (std::uint16_t position : line_positions) text = draw_text_shadowed(pc, font, text, position);

  if (std::uint8_t(player.NoteCounter & 0xFF) != phone_list_end_count &&
      esc_before_note_count(pc, player, 0x00FF, phone_list_end_count))
    return true;
  player.NoteCounter = 0;

  hide_picture_colours(pc);
  for (std::uint8_t level = 63; level >= 1; --level) {
    set_grey(pc, text_colour, level);
    wait_retrace(pc);
  }
  return false;
}

}  // namespace dravel
