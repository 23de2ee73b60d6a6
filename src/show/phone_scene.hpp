#pragma once

#include <cstdint>

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// The list stays until the low byte of NoteCounter is this.
inline constexpr std::uint8_t phone_list_end_count = 8;

// Scene 3: the picture comes back colour by colour under the phone list, waits for
// the music and goes out again. True when Esc ended it.
bool phone_scene(Bus& pc, ShowData& show, PlayerData& player);

}  // namespace dravel
