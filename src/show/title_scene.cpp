#include "show/title_scene.hpp"

#include <cstdint>

#include "graphics/bitmap_text.hpp"
#include "graphics/display_control.hpp"
#include "graphics/picture.hpp"
#include "platform/bus.hpp"
#include "player/player_data.hpp"
#include "show/show_data.hpp"
#include "show/show_run.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t title_position = 80 * 320;  // row 80, column 0
constexpr std::uint16_t title_band_first_row = 79;  // the shadow reaches one row up
constexpr std::uint16_t title_band_rows = 15;
constexpr std::uint8_t shadow_colour = 8;
constexpr std::uint8_t shadow_grey[3] = {10, 10, 10};
constexpr std::uint8_t end_of_title_lines = 1;

}  // namespace

bool title_scene(Bus& pc, ShowData& show, PlayerData& player) {
  const FarPointer font = pc.memory.far_pointer_to(show.TextFont.data());
  write_palette(pc, shadow_colour, 1, shadow_grey);
  FarPointer next_line = draw_text_shadowed(pc, font, pc.memory.far_pointer_to(show.TitleLines.data()), title_position);
  for (;;) {
    if (esc_before_note_count(pc, player, 0xFFFF, title_next_line_count)) return true;
    restore_picture_rows(pc, show.picture_block, title_band_first_row, title_band_rows);
    // A note counted while the band was restored is wiped here, as on the PC.
    player.NoteCounter = 0;
    next_line = draw_text_shadowed(pc, font, next_line, title_position);
    if (pc.read8(next_line.segment, next_line.offset) == end_of_title_lines) break;
  }
  fade_title_scene(pc);
  return false;
}

}  // namespace dravel
