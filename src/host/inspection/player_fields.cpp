#include "host/inspection/player_fields.hpp"

#include <cstdio>
#include <cstring>

#include "host/inspection/machine_snapshot.hpp"

namespace dravel {
namespace {

constexpr std::size_t sample_names_at = 20, sample_record_bytes = 30, sample_name_bytes = 22;
constexpr std::uint16_t dsp_write_port_offset = 0x0C;

}  // namespace

std::string output_device_text(const MachineSnapshot& s) {
  const std::uint16_t device = s.player.OutputDevice;
  if (device == 0) return "not chosen yet";
  if (device == output_pc_speaker) return "the PC speaker (pulse width on timer channel 2)";
  if (device == output_sound_blaster) return "the Sound Blaster, not yet found";
  char text[96];
  if (s.player.use_sound_blaster) {
    std::snprintf(text, sizeof text, "the Sound Blaster at %03Xh (DSP write port %03Xh)",
                  unsigned(device - dsp_write_port_offset), unsigned(device));
  } else {
    const char* name = device == s.lpt1_port ? "LPT1" : device == s.lpt2_port ? "LPT2" : "a parallel port";
    std::snprintf(text, sizeof text, "the DAC on %s (port %03Xh)", name, unsigned(device));
  }
  return text;
}

std::string irq_list(std::uint8_t bits) {
  std::string list;
  for (int irq = 0; irq < 8; ++irq)
    if (bits & (1 << irq)) list += (list.empty() ? "IRQ " : ", ") + std::to_string(irq);
  return list.empty() ? "none" : list;
}

std::string sample_name(const PlayerData& player, std::size_t entry) {
  const char* name =
      reinterpret_cast<const char*>(&player.module_header[sample_names_at + sample_record_bytes * entry]);
  return std::string(name, strnlen(name, sample_name_bytes));
}

}  // namespace dravel
