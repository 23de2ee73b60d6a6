#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/port_range.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

class AudioPath;

// An 8-bit DAC on a printer port's data lines: the byte written is the level
// (unsigned, 0x80 the zero level).
class LptDac {
 public:
  // The data port at `address`, as the BIOS data area gives it (0: no port).
  static constexpr PortRange ports_at(std::uint16_t address) { return {address, std::uint16_t(address ? 1 : 0)}; }

  explicit LptDac(AudioPath& audio);
  void reset();
  std::uint8_t read() const { return data_; }  // the data lines read back
  void write(std::uint8_t value, Ticks now);

 private:
  AudioPath& audio_;
  std::size_t source_;
  std::uint8_t data_ = 0x80;
};

}  // namespace dravel
