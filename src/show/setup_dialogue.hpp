#pragma once

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// Prints the device menu and, unless the PC speaker is chosen, the speed menu, and
// reads one accepted key for each: sets OutputDevice and PlaybackRate.
void run_setup_dialogue(Bus& pc, ShowData& show, PlayerData& player);

}  // namespace dravel
