#pragma once

#include <optional>
#include <string>

#include "platform/virtual_time.hpp"

namespace dravel {

struct PlayerData;

// What the loader made of a module, as `dravel-play --info` prints it. Names are
// the module's bytes up to the first 0 in the PC's character set, as UTF-8, with
// trailing blanks left out.

// For a person: the song's name and length (`once_through`: how long it plays
// until it first goes back, if it does within the time measured), then the samples
// that hold sound with their names, lengths, volumes and loops (only where they
// loop), or a line saying that none does.
std::string module_info_text(const PlayerData& player, std::optional<Ticks> once_through);

// For a script, one JSON object: the song's name, length, restart position,
// pattern count and the orders played, then all 31 sample slots with their
// number, name, length, loop start, loop end and volume, empty ones included.
std::string module_info_json(const PlayerData& player);

}  // namespace dravel
