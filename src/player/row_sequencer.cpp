#include "player/row_sequencer.hpp"

#include <algorithm>

#include "platform/bus.hpp"
#include "player/player_data.hpp"

namespace dravel {

namespace {

constexpr std::uint8_t restart_limit = 120;

enum Effect : std::uint16_t {
  effect_silence = 0xA,
  effect_set_volume = 0xC,
  effect_pattern_break = 0xD,
  effect_set_speed = 0xF,
};

std::uint16_t volume_table_for(std::uint16_t volume) {
  return std::uint16_t(std::min(volume, max_volume) * volume_table_size);
}

// Decodes the converted cell at `read_point` into `channel` and moves past it.
void decode_cell(const ConventionalMemory& memory, PlayerData& player, ChannelState& channel,
                 std::uint16_t& read_point) {
  const auto byte = [&](std::uint16_t i) {
    return memory.read8({player.pattern_block, std::uint16_t(read_point + i)});
  };
  const auto word0 = std::uint16_t(byte(0) | byte(1) << 8);
  const auto word1 = std::uint16_t(byte(2) | byte(3) << 8);
  read_point = std::uint16_t(read_point + 4);

  player.note_started = 0;
  const std::uint16_t note = word0 & 0x0FFF;
  if (note != 0 && note < player.step_table.size()) {
    channel.step = player.step_table[note];
    channel.position = 0;
    player.note_started = 1;
  }
  channel.effect = word0 >> 12;
  // The loader writes no sample number above 31; a cell that holds one anyway is
  // read as none.
  const std::uint16_t sample_x2 = word1 >> 8;
  if (sample_x2 != 0 && sample_x2 <= 62) channel.sample = std::uint16_t(sample_x2 - 2);
  channel.param = word1 & 0xFF;

  if (channel.effect == effect_set_speed) player.row_length = std::uint16_t(channel.param * player.tick_length);
  if (channel.effect == effect_pattern_break) player.row = rows_per_pattern - 1;
  if (channel.effect == effect_silence) channel.volume_table = 0;
  if (player.note_started == 1) {
    channel.volume = player.samples.default_volume[channel.sample >> 1];
    channel.volume_table = volume_table_for(channel.volume);
  }
  if (channel.effect == effect_set_volume) {
    channel.volume = std::min(channel.param, max_volume);
    channel.volume_table = volume_table_for(channel.volume);
  }
}

}  // namespace

void play_row(Bus& pc, PlayerData& player) {
  // Without a module (none loaded, or a damaged one) there is nothing to decode.
  if (player.module_loaded != 1) {
    player.row_countdown = player.row_length;
    return;
  }

  std::uint16_t read_point = player.row_pointer;
  decode_cell(pc.memory, player, player.channels[0], read_point);
  decode_cell(pc.memory, player, player.channels[1], read_point);
  if (player.note_started == 1) ++player.NoteCounter;
  decode_cell(pc.memory, player, player.channels[2], read_point);
  decode_cell(pc.memory, player, player.channels[3], read_point);

  if (++player.row >= rows_per_pattern) {
    const std::uint8_t song_length = player.module_header[header_song_length];
    const std::uint8_t restart = player.module_header[header_restart_position];
    if (++player.order_position >= song_length)
      // A restart position outside the song starts it again from the top.
      player.order_position = restart < restart_limit && restart < song_length ? restart : 0;
    const std::uint8_t pattern = player.module_header[header_order_table + (player.order_position & 0x7F)];
    read_point = std::uint16_t(pattern * pattern_bytes);
    player.row = 0;
  }
  player.row_countdown = player.row_length;
  player.row_pointer = read_point;
}

}  // namespace dravel
