#include "show/setup_dialogue.hpp"

#include <array>
#include <cstdint>

#include "platform/bus.hpp"
#include "platform/dos_calls.hpp"
#include "platform/memory_map.hpp"
#include "player/player_data.hpp"
#include "show/show_data.hpp"

namespace dravel {

namespace {

// BIOS keyboard function 0x00: waits for a key, no echo; only its character code
// counts (0 for keys that have none).
std::uint8_t wait_for_key(Bus& pc) {
  Registers r{};
  pc.int16(r);
  return r.al();
}

// The base port of a parallel port from the BIOS data area; 0 when there is none.
std::uint16_t printer_port(Bus& pc, FarPointer bda_word) { return pc.read16(bda_word.segment, bda_word.offset); }

enum class DeviceChoice { none, needs_rate, complete };

// What a key at the device menu chose; the PC speaker has its own fixed rate.
DeviceChoice choose_device(Bus& pc, PlayerData& player, std::uint8_t key) {
  switch (key) {
    case '1':
    case '2': {
      std::uint16_t port = printer_port(pc, key == '1' ? bda_lpt1 : bda_lpt2);
      if (port == 0) return DeviceChoice::none;  // no such port: refused like a key not on the menu
      player.OutputDevice = port;
      return DeviceChoice::needs_rate;
    }
    case '3': player.OutputDevice = output_sound_blaster; return DeviceChoice::needs_rate;
    case '4':
      player.OutputDevice = output_pc_speaker;
      player.PlaybackRate = pc_speaker_rate_khz;
      return DeviceChoice::complete;
    default: return DeviceChoice::none;
  }
}

}  // namespace

void run_setup_dialogue(Bus& pc, ShowData& show, PlayerData& player) {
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
