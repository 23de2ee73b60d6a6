#pragma once

#include <cstdint>

#include "platform/virtual_time.hpp"

namespace dravel {

class AudioPath;

// The PC speaker: PIT channel 2's output, gated by port 0x61 bit 0 and passed to
// the cone by bit 1. The Pit decodes the channel 2 bytes and hands them on here.
class PcSpeaker {
 public:
  explicit PcSpeaker(AudioPath& audio) : audio_(audio) {}
  void reset();
  void channel2_control(std::uint8_t mode, Ticks now);  // control word written
  void channel2_count(std::uint16_t count, Ticks now);  // whole count loaded
  std::uint8_t read_port61(Ticks now) const;
  void write_port61(std::uint8_t value, Ticks now);

 private:
  AudioPath& audio_;
};

}  // namespace dravel
