#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravel {

struct PlayerData;

// What the scene now running waits for before it goes on, in words and with the
// numbers the show compares ("the scroller ends when the note count is 34: now
// 17"). `scene` counts from 0 in the show's order; past the last, or before the
// first, what the program is doing instead.
std::string scene_wait(std::size_t scene, std::size_t scenes_begun, const PlayerData& player);

// The scene now running, from the frames where the scenes so far began: "scroller
// (scene 2 of 4, from frame 2026)".
std::string scene_title(const std::vector<std::uint64_t>& starts);

// The longest text `scene_wait` gives, with the widest numbers: room made for it
// holds any of them.
std::string longest_scene_wait();

}  // namespace dravel
