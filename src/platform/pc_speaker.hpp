#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/io_ports.hpp"
#include "platform/port_range.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

class AudioPath;

// The PC speaker: PIT channel 2's output, gated by port 0x61 bit 0 and passed to
// the cone by bit 1. The Pit decodes the channel 2 bytes and hands them on here.
//
// Channel 2 is modelled in mode 0 (interrupt on terminal count): the control word
// drives the output low, and once the count is loaded it counts down while the gate
// is high and the output goes high when it runs out. The other modes hold the
// output high; nothing here programs them.
class PcSpeaker {
 public:
  static constexpr PortRange ports{speaker_port, 1};
  // The cone's level while channel 2's output is high and bit 1 passes it.
  static constexpr std::int32_t high_level = 32767;

  explicit PcSpeaker(AudioPath& audio);
  void reset();
  void channel2_control(std::uint8_t mode, Ticks now);  // control word written; mode = bits 3-1
  void channel2_count(std::uint16_t count, Ticks now);  // whole count loaded; 0 counts 65,536
  // Bits 0 and 1 as written, bit 5 channel 2's output.
  std::uint8_t read_port61(Ticks now) const;
  void write_port61(std::uint8_t value, Ticks now);

  bool output_high(Ticks now) const { return now >= high_at_; }

 private:
  void send_level(Ticks now);

  AudioPath& audio_;
  std::size_t source_;
  std::uint8_t port61_ = 0;     // bits 0-3 as last written
  std::uint8_t mode_ = 3;       // channel 2's mode; the BIOS leaves the square wave
  Ticks high_at_ = 0;           // the output is high from then on; never: held low
  Ticks paused_remaining_ = 0;  // a count's rest while the gate is low
};

}  // namespace dravel
