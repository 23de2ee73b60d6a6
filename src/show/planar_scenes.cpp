#include "show/planar_scenes.hpp"

#include <array>

#include "graphics/bitmap_text.hpp"
#include "graphics/display_control.hpp"
#include "graphics/level_bars.hpp"
#include "graphics/scroller.hpp"
#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"
#include "player/player_data.hpp"
#include "show/show_data.hpp"
#include "show/show_run.hpp"

namespace dravel {

namespace {

// Scroller scene.
constexpr std::uint16_t scroller_split_scan_line = 64;                                  // the band is 32 pixel rows
constexpr std::array<std::uint16_t, 4> vertical_bar_positions{8006, 8026, 8046, 8066};  // line 100

// Credits scene.
constexpr std::uint16_t credits_split_scan_line = 336;
constexpr std::uint8_t panel_colour = 100;
constexpr std::uint8_t credit_text_colour = 101;
constexpr std::uint16_t panel_position = 32 * 80;  // memory lines 32 to 163
constexpr std::uint16_t panel_bytes = 10560;
constexpr std::uint16_t stripe_position = 50 * 80;  // memory lines 50 to 54
constexpr std::uint16_t stripe_bytes = 400;
constexpr std::uint16_t made_by_position = 35 * 80 + 4;
constexpr std::array<std::uint16_t, 5> credit_line_positions{5204, 6324, 7444, 9684, 10804};
constexpr std::array<std::uint16_t, 4> slanted_bar_origins{0, 640, 1280, 1920};  // lines 0, 8, 16, 24
constexpr std::uint8_t fade_steps = 60;

void set_entry(Bus& pc, std::uint8_t entry, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint8_t components[3] = {red, green, blue};
  write_palette(pc, entry, 1, components);
}

// With the Map Mask at 0x0F each byte is four pixels of `colour`.
void fill_display(Bus& pc, std::uint16_t position, std::uint16_t bytes, std::uint8_t colour) {
  std::uint16_t word = std::uint16_t(colour << 8 | colour);
  for (std::uint16_t i = 0; i < bytes; i += 2) pc.write16(vga::display_segment, std::uint16_t(position + i), word);
}

void draw_credits_panel(Bus& pc, ShowData& show) {
  set_entry(pc, panel_colour, 0, 0, 30);
  set_entry(pc, credit_text_colour, 60, 60, 0);
  fill_display(pc, panel_position, panel_bytes, panel_colour);
  const FarPointer font = pc.memory.far_pointer_to(show.TextFont.data());
  FarPointer text = draw_text_wide(pc, font, pc.memory.far_pointer_to(show.CreditLines.data()), made_by_position);
  for (std::uint16_t position : credit_line_positions) text = draw_text_planar_shadowed(pc, font, text, position);
}

// Entries 1 and 2 go black at once (the first lit cell of every bar with them);
// the panel and the text then fade out over 60 frames.
void fade_credits(Bus& pc) {
  pc.out8(vga::dac_write_index, 1);
  for (int i = 0; i < 6; ++i) pc.out8(vga::dac_data, 0);
  for (std::uint8_t level = fade_steps; level >= 1; --level) {
    pc.out8(vga::dac_write_index, panel_colour);
    pc.out8(vga::dac_data, 0);
    pc.out8(vga::dac_data, 0);
    pc.out8(vga::dac_data, level / 2);
    pc.out8(vga::dac_data, level);
    pc.out8(vga::dac_data, level);
    pc.out8(vga::dac_data, 0);
    wait_retrace(pc);
  }
}

}  // namespace

// Glyphs and text through their offsets in the show data's segment, which the
// show data starts.
ScrollerData scroller_data(Bus& pc, const ShowData& show) {
  return {pc.memory.far_pointer_to(&show).segment, show_offset(show, show.blank_glyph),
          show_offset(show, show.scroll_text), show.scroller_palette};
}

std::uint16_t take_level(PlayerData& player, unsigned channel) {
  std::uint16_t level = player.channels[channel].volume;
  // The count-down is its own access to the stored word: on the PC a level the
  // interrupt set in between loses its first step at once.
  if (level != 0) --player.channels[channel].volume;
  return level;
}

bool scroller_scene(Bus& pc, ShowData& show, PlayerData& player) {
  enter_planar_mode(pc);
  set_bar_palette(pc);
  set_line_compare(pc, scroller_split_scan_line);
  const ScrollerData scroller = scroller_data(pc, show);
  init_scroller(pc, scroller, show.scroller);
  for (;;) {
    scroller_step(pc, scroller, show.scroller);  // leaves the Map Mask at 0x0F for the bars
    for (unsigned channel = 0; channel < vertical_bar_positions.size(); ++channel)
      draw_vertical_bar(pc, take_level(player, channel), vertical_bar_positions[channel]);
    if (player.NoteCounter == scroller_end_count) return false;
    wait_retrace(pc);
    if (esc_pressed(pc)) return true;
  }
}

void credits_scene(Bus& pc, ShowData& show, PlayerData& player) {
  enter_planar_mode(pc);
  set_bar_palette(pc);
  set_line_compare(pc, credits_split_scan_line);
  draw_credits_panel(pc, show);
  for (;;) {
    draw_slanted_bar(pc, take_level(player, 0), slanted_bar_origins[0]);
    fill_display(pc, stripe_position, stripe_bytes, 0);
    for (unsigned channel = 1; channel < slanted_bar_origins.size(); ++channel)
      draw_slanted_bar(pc, take_level(player, channel), slanted_bar_origins[channel]);
    if (player.NoteCounter == credits_end_count && player.channels[credits_end_channel].volume == 0) break;
    wait_retrace(pc);
    if (esc_pressed(pc)) break;
  }
  fade_credits(pc);
}

}  // namespace dravel
