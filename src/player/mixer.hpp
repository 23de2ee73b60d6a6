#pragma once

namespace dravel {

class Bus;
struct PlayerData;

void build_volume_tables(PlayerData& player);
void mix_sample(Bus& pc, PlayerData& player);

}  // namespace dravel
