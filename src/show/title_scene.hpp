#pragma once

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// Scene 1: the title lines over the picture, one per note counted on channel 1,
// then the palette fade. True when Esc ended it.
bool title_scene(Bus& pc, ShowData& show, PlayerData& player);

}  // namespace dravel
