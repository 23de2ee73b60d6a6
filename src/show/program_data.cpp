#include "show/program_data.hpp"

#include "platform/bus.hpp"
#include "player/player_data.hpp"
#include "show/show_data.hpp"

namespace dravel {

namespace {

constexpr std::uint32_t paragraph_bytes = 16;
constexpr std::uint16_t psp_paragraphs = 0x10;
constexpr std::uint16_t player_data_paragraph = psp_paragraphs;
constexpr std::uint16_t own_data_paragraph =
    player_data_paragraph + (sizeof(PlayerData) + paragraph_bytes - 1) / paragraph_bytes;

static_assert(own_data_paragraph * paragraph_bytes + sizeof(ShowData) <= 0x10000,
              "both data areas fit the program's 64 KiB block");

}  // namespace

std::uint16_t player_data_segment(std::uint16_t program_segment) {
  return std::uint16_t(program_segment + player_data_paragraph);
}

PlayerData& place_player_data(Bus& pc) {
  return pc.memory.place<PlayerData>(player_data_segment(pc.program_segment()));
}

std::uint16_t own_data_segment(Bus& pc) { return std::uint16_t(pc.program_segment() + own_data_paragraph); }

ProgramData lay_out_program_data(Bus& pc) {
  PlayerData& player = place_player_data(pc);
  return {player, pc.memory.place<ShowData>(own_data_segment(pc))};
}

}  // namespace dravel
