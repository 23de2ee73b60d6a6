#pragma once

#include <cstdint>

namespace dravel {

class Machine;
struct PlayerData;
struct ShowData;

// The program's two fixed data areas, laid into its data segment after the
// 256-byte program segment prefix: the player data first, the show data after it.
struct ProgramData {
  PlayerData& player;
  ShowData& show;
};

ProgramData lay_out_program_data(Machine& pc);

// Where the player data lies for a program loaded at `program_segment`, for tools
// that read the running program's state.
std::uint16_t player_data_segment(std::uint16_t program_segment);

}  // namespace dravel
