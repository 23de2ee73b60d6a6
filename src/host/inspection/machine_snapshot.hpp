#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/inspection/beam_frame.hpp"
#include "platform/vga.hpp"
#include "platform/virtual_time.hpp"
#include "player/player_data.hpp"

namespace dravel {

class Machine;

// A channel's sample drawn as a strip: the lowest and highest byte of each column.
struct WaveStrip {
  static constexpr int columns = 256;
  std::uint16_t block = 0;   // the sample's DOS block, 0 for none
  std::uint16_t length = 0;  // bytes
  std::array<std::uint8_t, columns> low{}, high{};
};

// What the inspector shows of the machine at one retrace: copied on the
// emulation thread, drawn on the window's.
struct MachineSnapshot {
  std::uint64_t frame = 0;
  Ticks time = 0;

  // The VGA.
  std::uint8_t mode = 0;
  std::array<std::uint8_t, 5> sequencer{};
  std::array<std::uint8_t, 0x19> crtc{};
  std::array<Vga::DacEntry, 256> dac{};
  std::array<Vga::DacEntry, 256> dac_frame_before{};  // as the retrace before this one found it
  std::uint16_t latched_start = 0;                    // the start address this frame was scanned from
  std::vector<std::uint8_t> planes = std::vector<std::uint8_t>(4 * Vga::plane_size);  // plane p at p * 64 KiB

  // Timer and interrupt controller; the cards as configured.
  std::uint32_t timer_divisor = 0;
  std::uint8_t pic_mask = 0, pic_in_service = 0, pic_requests = 0;
  std::uint16_t lpt1_port = 0, lpt2_port = 0, sound_blaster_base = 0;

  // The player's data as the program holds it, and what it is playing.
  PlayerData player{};
  std::uint16_t playing_row_pointer = 0;  // the row decoded last, in pattern_block
  std::uint16_t playing_order_position = 0;
  std::array<std::uint8_t, 1024> pattern{};  // the 64 rows holding that row
  std::array<WaveStrip, 4> waves{};          // each channel's sample

  // The run's scenes so far (frame of each start).
  std::vector<std::uint64_t> scene_starts;

  // While the beam is watched: the last frames, the oldest first, and last the one
  // the beam is in, as far as it has come.
  std::vector<BeamFrame> beam_frames;
};

// The playing row is the one queued before the sequencer's last decode: a row
// lasts longer than a frame, so the retraces see every change of the queued row.
// A machine first seen mid-song (after a seek) plays the row before the queued
// one, as far as one can tell: inside a pattern that is so, at its first row it
// would be the end of the pattern before, which is taken as the queued row itself.
struct PlayingRow {
  bool seen = false;
  std::uint16_t queued_row_pointer = 0, queued_order_position = 0;
  std::uint16_t row_pointer = 0, order_position = 0;
  void follow(const PlayerData& player);
};

// Copies the machine's state into `snapshot` (its buffers reused). `waves_seen`
// keeps the strips of samples already drawn, by sample entry.
void take_snapshot(const Machine& pc, std::uint64_t frame, const PlayingRow& playing,
                   std::array<WaveStrip, 31>& waves_seen, MachineSnapshot& snapshot);

// The player data of the machine's program (zeros before the program laid it out).
PlayerData read_player_data(const Machine& pc);

}  // namespace dravel
