#pragma once

#include <cstdint>

namespace dravel {

class Machine;
struct PlayerData;
struct ShowData;

// Scene 2: the large scroller over four upright level bars, until NoteCounter is
// seen at 34 (false) or Esc (true).
bool scroller_scene(Machine& pc, ShowData& show, PlayerData& player);

// Scene 4: the credits panel with four slanted level bars, then its fade-out. Ends
// the show whether Esc was pressed or not.
void credits_scene(Machine& pc, ShowData& show, PlayerData& player);

// A channel's level as read; a level above 0 is then counted down by one step.
std::uint16_t take_level(PlayerData& player, unsigned channel);

}  // namespace dravel
