#pragma once

#include <cstddef>
#include <string>

namespace dravel {

struct PlayerData;

// What the scene now running waits for before it goes on, in words and with the
// numbers the show compares ("the scroller ends when the note count is 34: now
// 17"). `scene` counts from 0 in the show's order; past the last, or before the
// first, what the program is doing instead.
std::string scene_wait(std::size_t scene, std::size_t scenes_begun, const PlayerData& player);

// The longest text `scene_wait` gives, with the widest numbers: room made for it
// holds any of them.
std::string longest_scene_wait();

}  // namespace dravel
