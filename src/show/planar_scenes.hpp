#pragma once

#include <cstdint>

#include "graphics/scroller.hpp"

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// What the two scenes wait for: the scroller for NoteCounter at 34, the credits
// for 12 with channel 2's level down to 0.
inline constexpr std::uint16_t scroller_end_count = 34;
inline constexpr std::uint16_t credits_end_count = 12;
inline constexpr unsigned credits_end_channel = 2;

// Scene 2: the large scroller over four upright level bars, until NoteCounter is
// seen at scroller_end_count (false) or Esc (true).
bool scroller_scene(Bus& pc, ShowData& show, PlayerData& player);

// Scene 4: the credits panel with four slanted level bars, then its fade-out. Ends
// the show whether Esc was pressed or not.
void credits_scene(Bus& pc, ShowData& show, PlayerData& player);

// Where the scroller finds its glyphs, text and palette in the show data.
ScrollerData scroller_data(Bus& pc, const ShowData& show);

// A channel's level as read; a level above 0 is then counted down by one step.
std::uint16_t take_level(PlayerData& player, unsigned channel);

}  // namespace dravel
