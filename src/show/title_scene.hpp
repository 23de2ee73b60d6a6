#pragma once

#include <cstdint>

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// The next title line comes when NoteCounter is this (and the scene resets it).
inline constexpr std::uint16_t title_next_line_count = 1;

// Scene 1: the title lines over the picture, one per note counted on channel 1,
// then the palette fade. True when Esc ended it.
bool title_scene(Bus& pc, ShowData& show, PlayerData& player);

}  // namespace dravel
