#include "show/setup_dialogue.hpp"

#include <array>
#include <cstdint>

#include "platform/machine.hpp"
#include "player/player_data.hpp"
#include "show/dos_calls.hpp"
#include "show/show_data.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t device_sound_blaster = 1;
constexpr std::uint16_t device_pc_speaker = 2;
constexpr std::uint8_t pc_speaker_rate_khz = 7;
constexpr std::array<std::uint8_t, 6> menu_rates_khz{8, 10, 14, 16, 20, 25};

// BIOS keyboard function 0x00: waits for a key, no echo; only its character code
// counts (0 for keys that have none).
std::uint8_t wait_for_key(Machine& pc) {
  Registers r{};
  pc.int16(r);
  return r.al();
}

// The base port of a parallel port from the BIOS data area; 0 when there is none.
std::uint16_t printer_port(Machine& pc, FarPointer bda_word) {
  return pc.read16(bda_word.segment, bda_word.offset);
}

enum class DeviceChoice { none, needs_rate, complete };

// What a key at the device menu chose; the PC speaker has its own fixed rate.
DeviceChoice choose_device(Machine& pc, PlayerData& player, std::uint8_t key) {
  switch (key) {
    case '1':
    case '2': {
      std::uint16_t port = printer_port(pc, key == '1' ? bda_lpt1 : bda_lpt2);
      if (port == 0) return DeviceChoice::none;  // no such port: refused like a key not on the menu
      player.OutputDevice = port;
      return DeviceChoice::needs_rate;
    }
    case '3':
      player.OutputDevice = device_sound_blaster;
      return DeviceChoice::needs_rate;
    case '4':
      player.OutputDevice = device_pc_speaker;
      player.PlaybackRate = pc_speaker_rate_khz;
      return DeviceChoice::complete;
    default:
      return DeviceChoice::none;
  }
}

}  // namespace

void run_setup_dialogue(Machine& pc, ShowData& show, PlayerData& player) {
  dos_print(pc, pc.memory.far_pointer_to(show.device_menu.data()));
  DeviceChoice choice = DeviceChoice::none;
  while (choice == DeviceChoice::none) choice = choose_device(pc, player, wait_for_key(pc));
  if (choice == DeviceChoice::complete) return;

  dos_print(pc, pc.memory.far_pointer_to(show.speed_menu.data()));
  for (;;) {
    std::uint8_t key = wait_for_key(pc);
    if (key >= '1' && key < '1' + menu_rates_khz.size()) {
      player.PlaybackRate = menu_rates_khz[key - '1'];
      return;
    }
  }
}

}  // namespace dravel
