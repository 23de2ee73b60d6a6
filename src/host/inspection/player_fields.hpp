#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dravel {

struct MachineSnapshot;
struct PlayerData;

// The player's set-up and the interrupt controller as the inspector words them.

// "the DAC on LPT1 (port 378h)", "the Sound Blaster at 220h (DSP write port
// 22Ch)", "the PC speaker (pulse width on timer channel 2)", or before the choice
// "not chosen yet".
std::string output_device_text(const MachineSnapshot& s);

// The IRQs whose bits are set, "IRQ 1, 2, 7", or "none".
std::string irq_list(std::uint8_t bits);

// Sample `entry`'s name as the module holds it, up to 22 characters.
std::string sample_name(const PlayerData& player, std::size_t entry);

}  // namespace dravel
