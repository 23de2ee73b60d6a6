#pragma once

namespace dravel {

class Bus;
struct PlayerData;

void play_row(Bus& pc, PlayerData& player);

}  // namespace dravel
