#pragma once

#include <cstdint>

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// The program's data segment: after the 256-byte program segment prefix the
// player data, then the program's own data, each from a segment's start.

// The program's memory block is cut to 64 KiB before anything else.
inline constexpr std::uint16_t program_block_paragraphs = 0x1000;

// The player data, laid into memory.
PlayerData& place_player_data(Bus& pc);

// The segment of the program's own data, after the player data.
std::uint16_t own_data_segment(Bus& pc);

// The show's two fixed data areas: the player data, and the show data as the
// program's own.
struct ProgramData {
  PlayerData& player;
  ShowData& show;
};

ProgramData lay_out_program_data(Bus& pc);

// Where the player data lies for a program loaded at `program_segment`, for tools
// that read the running program's state.
std::uint16_t player_data_segment(std::uint16_t program_segment);

}  // namespace dravel
