/*
 * Serves the program's video and keyboard calls and handles the timer and keyboard interrupts,
 * keeping the cursor, video mode and time of day in the BIOS data area. Keys from
 * keyboard_interrupt and from the host's wait_key pass through one queue, which keyboard empties
 * in order. Teletype output goes into text screen memory and on to the host. reset must come
 * first, since it points the two interrupt vectors at the handlers here.
 */
#include "platform/bios.hpp"

#include <array>
#include <cstring>

#include "platform/io_ports.hpp"
#include "platform/keyboard.hpp"
#include "platform/machine.hpp"
#include "platform/scan_codes.hpp"

namespace dravel {

namespace {

constexpr int text_columns = 80;
constexpr int text_rows = 25;
constexpr std::uint8_t text_attribute = 0x07;  // light grey on black
// 1,573,040 ticks at about 18.2 a second make 24 hours.
constexpr std::uint32_t ticks_per_day = 0x1800B0;
constexpr std::uint16_t text_screen_bytes = 0x8000;  // the 32 KiB the colour text modes reach

// A cell is two bytes, character then attribute: row 1, column 0 is at 160 and the last cell, row
// 24, column 79, at 3998.
std::uint16_t cell_offset(int row, int column) { return std::uint16_t(2 * (row * text_columns + column)); }

// The high word of a 32-bit count.
FarPointer high_word(FarPointer p) { return {p.segment, std::uint16_t(p.offset + 2)}; }

}  // namespace

void Bios::reset() {
  keys_.clear();
  ConventionalMemory& m = pc_.memory;
  m.write16(bda_lpt1, pc_.config().lpt1_port);
  m.write16(bda_lpt2, pc_.config().lpt2_port);
  m.write16(bda_memory_kib, pc_.config().memory_kib);
  // Both handlers capture `this`, so this object must live as long as the vectors can be taken.
  const FarPointer tick_handler = pc_.add_routine([this] { timer_tick(); });
  m.write_far_pointer(timer_vector, tick_handler);
  const FarPointer key_handler = pc_.add_routine([this] { keyboard_interrupt(); });
  m.write_far_pointer(keyboard_vector, key_handler);
  set_mode(0x03);
}

std::uint8_t Bios::cursor_column() const { return pc_.memory.read8(bda_cursor_page0); }
std::uint8_t Bios::cursor_row() const {
  return pc_.memory.read8({bda_cursor_page0.segment, std::uint16_t(bda_cursor_page0.offset + 1)});
}

void Bios::set_cursor(std::uint8_t row, std::uint8_t column) {
  pc_.memory.write8(bda_cursor_page0, column);
  pc_.memory.write8({bda_cursor_page0.segment, std::uint16_t(bda_cursor_page0.offset + 1)}, row);
}

void Bios::set_mode(std::uint8_t mode) {
  // An unsupported mode changes nothing: the old mode, screen and cursor stay.
  if (mode != 0x03 && mode != 0x12 && mode != 0x13) return;
  pc_.vga.set_mode(mode);
  pc_.memory.write8(bda_video_mode, mode);
  if (mode == 0x03) {
    static constexpr auto blank_screen = [] {
      std::array<std::uint8_t, text_screen_bytes> cells{};
      for (std::size_t offset = 0; offset < cells.size(); offset += 2) {
        cells[offset] = ' ';
        cells[offset + 1] = text_attribute;
      }
      return cells;
    }();
    std::memcpy(pc_.memory.data() + FarPointer{text_screen_segment, 0}.linear(), blank_screen.data(),
                blank_screen.size());
  }
  set_cursor(0, 0);
  pc_.host().mode_set(mode);
}

void Bios::video(Registers& r) {
  switch (r.ah()) {
    case 0x00: set_mode(r.al() & 0x7F); break;
    case 0x02:
      // Only page 0 has a cursor here; a request for another page is ignored.
      if (r.bh() == 0) set_cursor(r.dh(), r.dl());
      break;
    case 0x03:
      r.set_dh(cursor_row());
      r.set_dl(cursor_column());
      r.cx = 0x0607;  // the underline cursor of the colour text modes
      break;
    case 0x0E: teletype(r.al()); break;
    case 0x0F:
      // AH is the column count and AL the mode, so mode 3 gives 0x5003; clearing BH reports page 0
      // and keeps BL.
      r.ax = std::uint16_t(text_columns << 8 | pc_.memory.read8(bda_video_mode));
      r.bx &= 0x00FF;
      break;
    default: break;
  }
}

void Bios::scroll_up() {
  // Going from the top down, each row is read before it is overwritten.
  for (int row = 1; row < text_rows; ++row)
    for (int column = 0; column < text_columns; ++column)
      pc_.memory.write16({text_screen_segment, cell_offset(row - 1, column)},
                         pc_.memory.read16({text_screen_segment, cell_offset(row, column)}));
  for (int column = 0; column < text_columns; ++column)
    pc_.memory.write16({text_screen_segment, cell_offset(text_rows - 1, column)},
                       std::uint16_t(text_attribute << 8 | ' '));
}

void Bios::teletype(std::uint8_t ch) {
  int row = cursor_row();
  int column = cursor_column();
  switch (ch) {
    case '\r': column = 0; break;
    case '\n': ++row; break;
    case '\b':
      if (column > 0) --column;
      break;
    case 0x07: break;  // bell
    default:
      // Only the character byte is written, so the cell keeps its attribute.
      pc_.memory.write8({text_screen_segment, cell_offset(row, column)}, ch);
      if (++column == text_columns) {
        column = 0;
        ++row;
      }
  }
  // Reached by a line feed on the last row or by a character in its last column: from row 24,
  // column 79 the cursor ends at row 24, column 0.
  if (row == text_rows) {
    scroll_up();
    row = text_rows - 1;
  }
  set_cursor(std::uint8_t(row), std::uint8_t(column));
  pc_.host().text_output(ch);
}

void Bios::keyboard(Registers& r) {
  if (r.ah() != 0x00 && r.ah() != 0x10) return;
  while (keys_.empty()) {
    const std::optional<KeyStroke> key = pc_.host().wait_key(pc_);
    // Comes before the test of `key`, so a stop requested during the wait is not taken for the end
    // of input.
    pc_.honour_stop_request();
    if (!key) throw RunStopped{RunStopped::Cause::input_ended, 0, "a key was needed, but the input has ended"};
    keys_.push_back(*key);
  }
  const KeyStroke key = keys_.front();
  keys_.pop_front();
  r.ax = std::uint16_t(key.scan_code << 8 | key.char_code);
}

void Bios::timer_tick() {
  ConventionalMemory& m = pc_.memory;
  std::uint32_t count = m.read16(bda_tick_count) | std::uint32_t(m.read16(high_word(bda_tick_count))) << 16;
  // The tick after 0x1800AF wraps the count to 0 and sets the flag, which stays set as far as this
  // handler goes.
  if (++count >= ticks_per_day) {
    count = 0;
    m.write8(bda_midnight_flag, 1);
  }
  m.write16(bda_tick_count, std::uint16_t(count));
  m.write16(high_word(bda_tick_count), std::uint16_t(count >> 16));
  // Until this is sent, the interrupt controller holds back further timer interrupts and those of
  // lower priority.
  pc_.out8(pic_command_port, end_of_interrupt);
}

void Bios::keyboard_interrupt() {
  const std::uint8_t scan_code = pc_.in8(keyboard_data_port);
  // A release has the break bit set and is not queued, but its interrupt is still acknowledged
  // below.
  if (!(scan_code & scan_break_bit)) keys_.push_back({scan_code, pc_.keyboard.char_code()});
  pc_.out8(pic_command_port, end_of_interrupt);
}

}  // namespace dravel
