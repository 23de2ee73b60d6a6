#include "graphics/display_control.hpp"

#include "graphics/vga_registers.hpp"
#include "platform/bus.hpp"

namespace dravel {

namespace {

void bios_set_mode(Bus& pc, std::uint8_t mode) {
  Registers r;
  r.ax = mode;  // AH 0x00: set mode
  pc.int10(r);
}

// One 16-bit write: the index to the index port, the value to the data port.
void write_indexed(Bus& pc, std::uint16_t index_port, std::uint8_t index, std::uint8_t value) {
  pc.out16(index_port, std::uint16_t(value << 8 | index));
}

std::uint8_t read_indexed(Bus& pc, std::uint16_t index_port, std::uint8_t index) {
  pc.out8(index_port, index);
  return pc.in8(std::uint16_t(index_port + 1));
}

// Read-modify-write of one register, keeping its index selected between the two.
void modify_indexed(Bus& pc, std::uint16_t index_port, std::uint8_t index, std::uint8_t keep, std::uint8_t set) {
  const std::uint8_t value = read_indexed(pc, index_port, index);
  pc.out8(std::uint16_t(index_port + 1), std::uint8_t((value & keep) | set));
}

void write_dac_entry(Bus& pc, std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  pc.out8(vga::dac_write_index, index);
  pc.out8(vga::dac_data, red);
  pc.out8(vga::dac_data, green);
  pc.out8(vga::dac_data, blue);
}

}  // namespace

void enter_planar_mode(Bus& pc) {
  bios_set_mode(pc, 0x12);  // clears all four planes, which 0x13 alone would not
  bios_set_mode(pc, 0x13);
  write_indexed(pc, vga::crtc_index, vga::vertical_retrace_end, 0x00);  // lifts the protection of 0x00-0x07
  write_indexed(pc, vga::crtc_index, vga::horizontal_display_end, 320 / 4 - 1);
  write_indexed(pc, vga::crtc_index, vga::offset, 320 / 8);
  modify_indexed(pc, vga::sequencer_index, vga::memory_mode, 0xF6, 0);    // chain 4 off
  modify_indexed(pc, vga::crtc_index, vga::underline_location, 0xBF, 0);  // doubleword off
  write_indexed(pc, vga::crtc_index, vga::mode_control, 0xE3);            // byte mode
}

void set_line_compare(Bus& pc, std::uint16_t value) {
  write_indexed(pc, vga::crtc_index, vga::line_compare, std::uint8_t(value));
  modify_indexed(pc, vga::crtc_index, vga::overflow, 0xEF, std::uint8_t((value >> 8 & 1) << 4));
  modify_indexed(pc, vga::crtc_index, vga::max_scan_line, 0xBF, std::uint8_t((value >> 9 & 1) << 6));
}

void set_start_address(Bus& pc, std::uint16_t address) {
  // Both halves before the next retrace latches them.
  pc.cli();
  write_indexed(pc, vga::crtc_index, vga::start_address_high, std::uint8_t(address >> 8));
  write_indexed(pc, vga::crtc_index, vga::start_address_low, std::uint8_t(address));
  pc.sti();
}

void write_palette(Bus& pc, std::uint8_t first, std::uint16_t count, const std::uint8_t* components) {
  pc.out8(vga::dac_write_index, first);
  for (std::uint32_t i = 0; i < 3u * count; ++i) pc.out8(vga::dac_data, components[i]);
}

void wait_retrace(Bus& pc) {
  pc.poll(vga::input_status_1, vga::vertical_retrace, vga::vertical_retrace);
  pc.poll(vga::input_status_1, vga::vertical_retrace, 0);
}

void fade_title_scene(Bus& pc) {
  for (unsigned index = 255; index >= 17; --index) {
    pc.cli();
    write_dac_entry(pc, std::uint8_t(index), 0, 0, 0);
    pc.sti();
    wait_retrace(pc);
  }
  for (unsigned level = 63; level >= 1; --level) {  // the title text colour
    pc.cli();
    write_dac_entry(pc, 15, std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
    pc.sti();
    wait_retrace(pc);
  }
  for (unsigned index = 17; index >= 1; --index) write_dac_entry(pc, std::uint8_t(index), 0, 0, 0);
}

}  // namespace dravel
