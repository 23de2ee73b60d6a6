#pragma once

#include <cstdint>

#include "platform/virtual_time.hpp"

namespace dravel {

class AudioPath;

// An 8-bit DAC on a printer port's data lines: the byte written is the level.
class LptDac {
 public:
  explicit LptDac(AudioPath& audio) : audio_(audio) {}
  void reset();
  std::uint8_t read() const;
  void write(std::uint8_t value, Ticks now);

 private:
  AudioPath& audio_;
};

}  // namespace dravel
