#include "host/inspection/player_fields.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "host/inspection/machine_snapshot.hpp"

namespace dravel {
namespace {

TEST(PlayerFields, TheOutputDeviceInWords) {
  const struct {
    std::uint16_t device, use_sound_blaster;
    const char* text;
  } cases[] = {
      {0, 0, "not chosen yet"},
      {0x378, 0, "the DAC on LPT1 (port 378h)"},
      {0x278, 0, "the DAC on LPT2 (port 278h)"},
      {0x3BC, 0, "the DAC on a parallel port (port 3BCh)"},
      {1, 0, "the Sound Blaster, not yet found"},
      {0x22C, 1, "the Sound Blaster at 220h (DSP write port 22Ch)"},
      {2, 0, "the PC speaker (pulse width on timer channel 2)"},
  };
  MachineSnapshot s;
  s.lpt1_port = 0x378;
  s.lpt2_port = 0x278;
  for (const auto& c : cases) {
    s.player.OutputDevice = c.device;
    s.player.use_sound_blaster = c.use_sound_blaster;
    EXPECT_EQ(output_device_text(s), c.text) << c.device;
  }
}

TEST(PlayerFields, IrqsAndSampleNames) {
  EXPECT_EQ(irq_list(0xFE), "IRQ 1, 2, 3, 4, 5, 6, 7") << "the show's mask: all but the timer";
  EXPECT_EQ(irq_list(0x01), "IRQ 0");
  EXPECT_EQ(irq_list(0), "none");

  PlayerData player;
  std::memcpy(&player.module_header[20 + 30 * 2], "dravel kick", 11);
  std::memset(&player.module_header[20 + 30 * 3], 'x', 22);  // a name that fills its 22 bytes
  EXPECT_EQ(sample_name(player, 2), "dravel kick");
  EXPECT_EQ(sample_name(player, 3), std::string(22, 'x'));
  EXPECT_EQ(sample_name(player, 0), "");
}

}  // namespace
}  // namespace dravel
