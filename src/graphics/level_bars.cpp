#include "graphics/level_bars.hpp"

#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"

namespace dravel {

namespace {

constexpr unsigned cells = 63;
constexpr std::uint16_t line_bytes = 80;

// Cell i lit is palette entry i + 1; unlit is entry 0.
std::uint8_t cell_colour(unsigned cell, std::uint16_t level) { return cell <= level ? std::uint8_t(cell + 1) : 0; }

void put(Bus& pc, std::uint32_t offset, std::uint8_t colour) {
  pc.write8(vga::display_segment, std::uint16_t(offset), colour);
}

}  // namespace

// Green at the low end to red at the top, the DAC index before every entry.
void set_bar_palette(Bus& pc) {
  for (unsigned i = cells; i >= 1; --i) {
    pc.out8(vga::dac_write_index, std::uint8_t(i + 1));
    pc.out8(vga::dac_data, std::uint8_t(i));
    pc.out8(vga::dac_data, std::uint8_t(63 - i));
    pc.out8(vga::dac_data, 0);
  }
}

// Cell 63 on the top line down to cell 1 on line 62, eight bytes a line.
void draw_vertical_bar(Bus& pc, std::uint16_t level, std::uint16_t position) {
  for (unsigned i = cells; i >= 1; --i) {
    const auto line = std::uint16_t(position + (cells - i) * line_bytes);
    const std::uint8_t colour = cell_colour(i, level);
    for (unsigned word = 0; word < 4; ++word) {
      pc.write16(vga::display_segment, std::uint16_t(line + 2 * word), std::uint16_t(colour << 8 | colour));
    }
  }
}

// A 4 x 4-pixel cell per byte column, each of its four lines one byte further left.
void draw_slanted_bar(Bus& pc, std::uint16_t level, std::uint16_t origin) {
  for (unsigned i = cells; i >= 1; --i) {
    const std::uint8_t colour = cell_colour(i, level);
    put(pc, origin + i + 2, colour);
    put(pc, origin + line_bytes + i + 1, colour);
    put(pc, origin + 2 * line_bytes + i, colour);
    put(pc, origin + 3 * line_bytes + i - 1, colour);
  }
}

}  // namespace dravel
