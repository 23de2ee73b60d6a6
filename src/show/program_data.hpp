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

}  // namespace dravel
