#pragma once

#include <cstdint>

#include "platform/virtual_time.hpp"

namespace dravel {

class AudioPath;

// A Sound Blaster DSP: reset at base + 6, read data at base + 0x0A, write and
// busy status at base + 0x0C, and the direct DAC command 0x10.
class SoundBlaster {
 public:
  explicit SoundBlaster(AudioPath& audio) : audio_(audio) {}
  void reset();
  // `offset` is the port minus the card's base (0x00 to 0x0F).
  std::uint8_t read(std::uint16_t offset, Ticks now);
  void write(std::uint16_t offset, std::uint8_t value, Ticks now);
  Ticks stable_until(std::uint16_t offset, Ticks now) const;

 private:
  AudioPath& audio_;
};

}  // namespace dravel
