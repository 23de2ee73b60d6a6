#include "player/output_devices.hpp"

#include <algorithm>
#include <array>

#include "platform/bus.hpp"
#include "platform/io_ports.hpp"
#include "platform/memory_map.hpp"
#include "player/mixer.hpp"
#include "player/player_data.hpp"

namespace dravel {

namespace {

constexpr std::uint8_t pit_channel0_square_wave = 0x36;  // low then high byte, mode 3
constexpr std::uint8_t pit_channel2_one_shot = 0xB0;     // low then high byte, mode 0
constexpr std::uint32_t pit_clock_hz = 1'193'180;
constexpr std::uint16_t bios_divisor = 0;  // 65,536: 18.2 ticks a second

constexpr std::uint8_t speaker_gate = 0x01;  // timer channel 2 counts
constexpr std::uint8_t speaker_data = 0x02;  // channel 2's output reaches the cone

constexpr std::array<std::uint16_t, 4> blaster_bases{0x220, 0x230, 0x240, 0x250};
constexpr std::uint16_t dsp_reset = 0x06;
constexpr std::uint16_t dsp_read_data = 0x0A;
constexpr std::uint16_t dsp_write = 0x0C;
constexpr std::uint8_t dsp_busy = 0x80;
constexpr std::uint8_t dsp_ready = 0xAA;
constexpr std::uint8_t dsp_speaker_on = 0xD1;
constexpr std::uint8_t dsp_direct_dac = 0x10;
constexpr std::uint32_t dsp_answer_polls = 65536;
// The DSP is busy for microseconds after a byte; a card that stays busy far longer
// is not waited for without end.
constexpr std::uint32_t dsp_busy_polls = 1000;

std::uint8_t rate_khz(const PlayerData& player) { return std::max<std::uint8_t>(player.PlaybackRate, 1); }

void wait_dsp_ready(Bus& pc, std::uint16_t write_port) { pc.poll(write_port, dsp_busy, 0, dsp_busy_polls); }

bool detect_sound_blaster(Bus& pc, PlayerData& player) {
  for (std::uint16_t base : blaster_bases) {
    player.OutputDevice = base + dsp_write;
    // The pulse lasts one port access, long enough for the DSP.
    pc.out8(base + dsp_reset, 1);
    pc.out8(base + dsp_reset, 0);
    if (pc.poll(base + dsp_read_data, 0xFF, dsp_ready, dsp_answer_polls) == dsp_ready) {
      wait_dsp_ready(pc, player.OutputDevice);
      pc.out8(player.OutputDevice, dsp_speaker_on);
      return true;
    }
  }
  return false;
}

void lpt_timer_handler(Bus& pc, PlayerData& player) {
  // The previous interrupt's sample, so the DAC changes at a steady point of time.
  pc.out8(player.OutputDevice, player.output_sample);
  mix_sample(pc, player);
}

void blaster_timer_handler(Bus& pc, PlayerData& player) {
  wait_dsp_ready(pc, player.OutputDevice);
  pc.out8(player.OutputDevice, dsp_direct_dac);
  mix_sample(pc, player);
  wait_dsp_ready(pc, player.OutputDevice);
  pc.out8(player.OutputDevice, player.output_sample);
}

// Pulse width: the control word drives channel 2's output low, and it goes high
// again after sample + 1 input clocks.
void speaker_timer_handler(Bus& pc, PlayerData& player) {
  pc.out8(speaker_port, pc.in8(speaker_port) | speaker_gate | speaker_data);
  pc.out8(pit_control_port, pit_channel2_one_shot);
  pc.out8(pit_channel2_port, std::uint8_t(player.output_sample + 1));
  pc.out8(pit_channel2_port, 0);
  mix_sample(pc, player);
}

FarPointer chosen_handler(const PlayerData& player) {
  if (player.use_sound_blaster == 1) return player.blaster_handler;
  return player.OutputDevice == output_pc_speaker ? player.speaker_handler : player.lpt_handler;
}

void program_channel0(Bus& pc, std::uint16_t divisor) {
  pc.out8(pit_control_port, pit_channel0_square_wave);
  pc.out8(pit_channel0_port, std::uint8_t(divisor & 0xFF));
  pc.out8(pit_channel0_port, std::uint8_t(divisor >> 8));
}

// A timer handler's code, run with the player data it was added with: the
// mixing inlined, as the interrupt's path should pay no call it can avoid.
template <void (*handler)(Bus&, PlayerData&)>
[[gnu::flatten]] void run_with_player(Bus& pc, void* player) {
  handler(pc, *static_cast<PlayerData*>(player));
}

}  // namespace

void install_player_routines(Bus& pc, PlayerData& player) {
  player.lpt_handler = pc.add_routine(run_with_player<lpt_timer_handler>, &player);
  player.blaster_handler = pc.add_routine(run_with_player<blaster_timer_handler>, &player);
  player.speaker_handler = pc.add_routine(run_with_player<speaker_timer_handler>, &player);
}

bool start_playback(Bus& pc, PlayerData& player) {
  player.use_sound_blaster = 0;
  if (player.OutputDevice == output_sound_blaster) {
    if (!detect_sound_blaster(pc, player)) return false;
    player.use_sound_blaster = 1;
  }

  pc.cli();
  player.saved_timer_vector = pc.memory.read_far_pointer(timer_vector);
  pc.memory.write_far_pointer(timer_vector, chosen_handler(player));
  program_channel0(pc, std::uint16_t(pit_clock_hz / (rate_khz(player) * 1000u)));

  player.row_length = std::uint16_t(player.PlaybackRate * 120);
  player.tick_length = std::uint16_t(player.PlaybackRate * 20);
  player.row_countdown = 1;
  player.order_position = 0;
  player.row_pointer = std::uint16_t(player.module_header[header_order_table] * pattern_bytes);
  pc.sti();

  if (player.OutputDevice == output_pc_speaker)
    pc.out8(speaker_port, pc.in8(speaker_port) | speaker_gate | speaker_data);
  return true;
}

void stop_playback(Bus& pc, PlayerData& player) {
  pc.cli();
  pc.memory.write_far_pointer(timer_vector, player.saved_timer_vector);
  program_channel0(pc, bios_divisor);
  pc.sti();
  if (player.OutputDevice == output_pc_speaker)
    pc.out8(speaker_port, pc.in8(speaker_port) & ~(speaker_gate | speaker_data));
}

}  // namespace dravel
