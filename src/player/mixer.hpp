#pragma once

namespace dravel {

class Machine;
struct PlayerData;

void build_volume_tables(PlayerData& player);
void mix_sample(Machine& pc, PlayerData& player);

}  // namespace dravel
