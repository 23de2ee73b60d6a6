#pragma once

#include <cstdint>

#include "platform/far_pointer.hpp"

namespace dravel {

class Bus;
struct PlayerData;

void allocate_pattern_block(Bus& pc, PlayerData& player);
// 0 when loaded, module_not_found when the file cannot be opened, module_damaged
// when it is damaged or does not fit (then everything it took is freed again).
std::uint16_t load_module(Bus& pc, PlayerData& player, FarPointer file_name);
void free_samples(Bus& pc, PlayerData& player);
void free_pattern_block(Bus& pc, PlayerData& player);

}  // namespace dravel
