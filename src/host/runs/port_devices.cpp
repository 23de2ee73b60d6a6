#include "host/runs/port_devices.hpp"

namespace dravel {

PortDevice port_device(std::uint16_t port, const MachineConfig& config) {
  if (port == 0x20 || port == 0x21) return PortDevice::pic;
  if (port >= 0x40 && port <= 0x43) return PortDevice::pit;
  if (port == 0x60) return PortDevice::keyboard;
  if (port == 0x61) return PortDevice::speaker;
  if (port == Vga::sequencer_index_port || port == Vga::sequencer_data_port) return PortDevice::vga_sequencer;
  if (port == Vga::crtc_index_port || port == Vga::crtc_data_port) return PortDevice::vga_crtc;
  if (port == Vga::dac_write_index_port || port == Vga::dac_data_port) return PortDevice::vga_dac;
  if (port == 0x3CE || port == 0x3CF) return PortDevice::vga_graphics;
  if (port >= 0x3C0 && port <= 0x3DF) return PortDevice::vga_other;
  if (config.lpt1_port && port == config.lpt1_port) return PortDevice::lpt1;
  if (config.lpt2_port && port == config.lpt2_port) return PortDevice::lpt2;
  if (config.sound_blaster_base && port >= config.sound_blaster_base && port < config.sound_blaster_base + 0x10)
    return PortDevice::sound_blaster;
  return PortDevice::other;
}

}  // namespace dravel
