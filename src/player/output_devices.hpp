#pragma once

namespace dravel {

class Bus;
struct PlayerData;

// Puts the three timer handlers at their far addresses (program start).
void install_player_routines(Bus& pc, PlayerData& player);
// False when the Sound Blaster was chosen and no card answered; nothing is
// installed then.
bool start_playback(Bus& pc, PlayerData& player);
void stop_playback(Bus& pc, PlayerData& player);

}  // namespace dravel
