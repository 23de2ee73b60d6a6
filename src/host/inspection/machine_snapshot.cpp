#include "host/inspection/machine_snapshot.hpp"

#include <algorithm>
#include <cstring>

#include "platform/machine.hpp"
#include "show/program_data.hpp"

namespace dravel {
namespace {

constexpr std::uint16_t row_bytes = 16;  // four channels of four bytes

std::uint32_t linear(std::uint16_t segment, std::uint32_t offset) {
  return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;
}

void draw_strip(const Machine& pc, std::uint16_t block, std::uint16_t length, WaveStrip& strip) {
  strip.block = block;
  strip.length = length;
  strip.low.fill(0x80);
  strip.high.fill(0x80);
  if (block == 0 || length == 0) return;
  const std::uint8_t* memory = pc.memory.data();
  for (int column = 0; column < WaveStrip::columns; ++column) {
    const std::uint32_t first = std::uint32_t(length) * column / WaveStrip::columns;
    const std::uint32_t end = std::max(first + 1, std::uint32_t(length) * (column + 1) / WaveStrip::columns);
    std::uint8_t low = 0xFF, high = 0;
    for (std::uint32_t i = first; i < end; ++i) {
      const std::uint8_t byte = memory[linear(block, i)];
      low = std::min(low, byte);
      high = std::max(high, byte);
    }
    strip.low[column] = low;
    strip.high[column] = high;
  }
}

}  // namespace

PlayerData read_player_data(const Machine& pc) {
  PlayerData player;
  const std::uint32_t at = linear(player_data_segment(pc.program_segment()), 0);
  std::memcpy(&player, pc.memory.data() + at, std::min<std::size_t>(sizeof player, ConventionalMemory::size - at));
  return player;
}

void PlayingRow::follow(const PlayerData& player) {
  if (!seen) {
    seen = true;
    queued_row_pointer = player.row_pointer;
    queued_order_position = player.order_position;
    const bool inside_pattern = player.row_pointer % pattern_bytes != 0;
    row_pointer = inside_pattern ? std::uint16_t(player.row_pointer - row_bytes) : player.row_pointer;
    order_position = player.order_position;
    return;
  }
  if (player.row_pointer == queued_row_pointer && player.order_position == queued_order_position) return;
  row_pointer = queued_row_pointer;
  order_position = queued_order_position;
  queued_row_pointer = player.row_pointer;
  queued_order_position = player.order_position;
}

void take_snapshot(const Machine& pc, std::uint64_t frame, const PlayingRow& playing,
                   std::array<WaveStrip, 31>& waves_seen, MachineSnapshot& s) {
  s.frame = frame;
  s.time = pc.now();

  const Vga& vga = pc.vga;
  s.mode = vga.mode();
  for (std::uint8_t i = 0; i < s.sequencer.size(); ++i) s.sequencer[i] = vga.sequencer(i);
  for (std::uint8_t i = 0; i < s.crtc.size(); ++i) s.crtc[i] = vga.crtc(i);
  for (int i = 0; i < 256; ++i) s.dac[i] = vga.dac(std::uint8_t(i));
  s.dac_frame_before = vga.dac_at_previous_retrace();
  s.latched_start = vga.latched_start_address();
  for (int plane = 0; plane < 4; ++plane) {
    std::uint8_t* out = &s.planes[plane * Vga::plane_size];
    for (std::uint32_t offset = 0; offset < Vga::plane_size; ++offset)
      out[offset] = vga.plane_byte(plane, std::uint16_t(offset));
  }

  s.timer_divisor = pc.pit.channel0_divisor();
  s.pic_mask = pc.pic.mask();
  s.pic_in_service = pc.pic.in_service();
  s.pic_requests = pc.pic.requests();
  s.lpt1_port = pc.config().lpt1_port;
  s.lpt2_port = pc.config().lpt2_port;
  s.sound_blaster_base = pc.config().sound_blaster_base;

  s.player = read_player_data(pc);
  const PlayerData& player = s.player;
  s.playing_row_pointer = playing.row_pointer;
  s.playing_order_position = playing.order_position;
  const std::uint32_t pattern_start = playing.row_pointer & ~(pattern_bytes - 1);
  for (std::uint32_t i = 0; i < pattern_bytes; ++i)
    s.pattern[i] = pc.memory.data()[linear(player.pattern_block, pattern_start + i)];

  for (std::size_t channel = 0; channel < s.waves.size(); ++channel) {
    const std::size_t entry = std::min<std::size_t>(player.channels[channel].sample >> 1, 30);
    WaveStrip& seen = waves_seen[entry];
    const std::uint16_t block = player.samples.block[entry], length = player.samples.length[entry];
    if (seen.block != block || seen.length != length) draw_strip(pc, block, length, seen);
    s.waves[channel] = seen;
  }
}

}  // namespace dravel
