#include "player/mixer.hpp"

#include "platform/bus.hpp"
#include "platform/io_ports.hpp"
#include "player/player_data.hpp"
#include "player/row_sequencer.hpp"

namespace dravel {

namespace {

// Bits 8-23 of a position are the byte offset and bit 24 takes its carry. Only a
// sample of the longest length (65,534 bytes) steps past offset 65,535, and a read
// point there lies past every loop end, like any other sample's after its end.
constexpr std::uint32_t offset_bits = 0x01FFFF00;

std::uint32_t offset_of(std::uint32_t position) { return (position & offset_bits) >> 8; }

// Entry s of table v: 128 + (s - 128) * v / 64, rounded to nearest, ties to even.
constexpr std::uint8_t scaled(int s, int v) {
  const int n = (s - 128) * v;
  int q = n >> 6;  // floor
  const int r = n & 63;
  if (r > 32 || (r == 32 && (q & 1) != 0)) ++q;
  return std::uint8_t(128 + q);
}

// One channel's byte through its volume table; advances the channel.
inline std::uint16_t mix_channel(const std::uint8_t* memory, const PlayerData& player, ChannelState& channel) {
  const SampleTable& samples = player.samples;
  // Widened on its own: in one expression gcc shifts the 16-bit word, then widens it.
  const std::uint32_t sample = channel.sample;
  const std::size_t entry = sample >> 1;
  std::uint32_t position = channel.position;
  // The loop test looks at the offset the previous call left; returning to the loop
  // start takes the place of this call's step.
  if (offset_of(position) > samples.loop_end[entry]) [[unlikely]]
    position = (position & ~offset_bits) | std::uint32_t{samples.loop_start[entry]} << 8;
  else
    position += channel.step;
  channel.position = position;
  // A sample of length 0 has no block: it is silent.
  const std::uint32_t block_base = std::uint32_t{samples.block[entry]} << 4;
  const std::uint8_t byte = block_base != 0 ? memory[(block_base + offset_of(position)) & 0xFFFFF] : 0x80;
  return player.volume_tables[std::size_t{channel.volume_table} + byte];
}

// Out of line: inlined, as link-time optimisation would have it, play_row's registers
// are saved and restored in every call of mix_sample.
[[gnu::noinline]] void next_row(Bus& pc, PlayerData& player) { play_row(pc, player); }

}  // namespace

void build_volume_tables(PlayerData& player) {
  static constexpr auto tables = [] {
    decltype(PlayerData::volume_tables) t{};
    for (int v = 0; v <= max_volume; ++v)
      for (int s = 0; s < 256; ++s) t[std::size_t(v * volume_table_size + s)] = scaled(s, v);
    return t;
  }();
  player.volume_tables = tables;
}

void mix_sample(Bus& pc, PlayerData& player) {
  const std::uint8_t* memory = pc.memory.data();
  std::uint16_t sum = mix_channel(memory, player, player.channels[0]);
  sum += mix_channel(memory, player, player.channels[1]);
  sum += mix_channel(memory, player, player.channels[2]);
  sum += mix_channel(memory, player, player.channels[3]);
  player.output_sample = std::uint8_t(sum >> 2);

  pc.out8(pic_command_port, end_of_interrupt);
  if (--player.row_countdown == 0) [[unlikely]]
    next_row(pc, player);
}

}  // namespace dravel
