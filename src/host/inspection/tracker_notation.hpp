#pragma once

#include <cstdint>
#include <string>

namespace dravel {

// The player's converted pattern cells in the usual tracker notation.

// Note numbers 1 to 35 of the period table as "C-1" to "A#3"; "---" for none.
std::string note_name(std::uint8_t note);

// One converted cell (note, effect << 4, parameter, sample number x 2) as
// "C-2 01 C20": note, sample number in hex, effect and parameter in hex; dots
// where the cell has none.
std::string tracker_cell(const std::uint8_t* cell);

// The note a channel plays at `step`, from the loader's step table; 0 if none.
std::uint8_t note_for_step(const std::uint16_t* step_table, std::size_t notes, std::uint16_t step);

}  // namespace dravel
