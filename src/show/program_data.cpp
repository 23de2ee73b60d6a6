#include "show/program_data.hpp"

#include "platform/machine.hpp"
#include "player/player_data.hpp"
#include "show/show_data.hpp"

namespace dravel {

namespace {

constexpr std::uint32_t paragraph_bytes = 16;
constexpr std::uint16_t psp_paragraphs = 0x10;
constexpr std::uint16_t player_data_paragraph = psp_paragraphs;
constexpr std::uint16_t show_data_paragraph =
    player_data_paragraph + (sizeof(PlayerData) + paragraph_bytes - 1) / paragraph_bytes;

static_assert(show_data_paragraph * paragraph_bytes + sizeof(ShowData) <= 0x10000,
              "both data areas fit the program's 64 KiB block");

}  // namespace

std::uint16_t player_data_segment(std::uint16_t program_segment) {
  return std::uint16_t(program_segment + player_data_paragraph);
}

ProgramData lay_out_program_data(Machine& pc) {
  std::uint16_t segment = pc.program_segment();
  return {pc.memory.place<PlayerData>(player_data_segment(segment)),
          pc.memory.place<ShowData>(std::uint16_t(segment + show_data_paragraph))};
}

}  // namespace dravel
