#pragma once

namespace dravel {

class Machine;
struct PlayerData;

void play_row(Machine& pc, PlayerData& player);

}  // namespace dravel
