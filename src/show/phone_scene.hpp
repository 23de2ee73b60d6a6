#pragma once

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// Scene 3: the picture comes back colour by colour under the phone list, waits for
// the music and goes out again. True when Esc ended it.
bool phone_scene(Bus& pc, ShowData& show, PlayerData& player);

}  // namespace dravel
