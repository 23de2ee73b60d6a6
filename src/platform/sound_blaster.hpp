#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/port_range.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

class AudioPath;

// A Sound Blaster DSP: reset at base + 6, read data at base + 0x0A, write and
// busy status at base + 0x0C, data-available status at base + 0x0E; commands 0xD1
// (speaker on) and 0x10 (direct DAC: the next byte is the level at once).
class SoundBlaster {
 public:
  // Sixteen ports from `base` (0: no card).
  static constexpr PortRange ports_at(std::uint16_t base) { return {base, std::uint16_t(base ? 0x10 : 0)}; }
  // After the reset pulse ends, the DSP answers 0xAA this much later.
  static constexpr Ticks reset_answer_ticks = 100 * ticks_per_microsecond;
  // After each byte written, the write port reads busy this long.
  static constexpr Ticks busy_ticks = 3 * ticks_per_microsecond;
  // The write port (base + 0x0C) alone: the bus reaches it without the card's
  // decode, as the player reads it and sends it two bytes at every timer interrupt.
  static constexpr std::uint16_t write_port = 0x0C;
  static constexpr PortRange write_port_at(std::uint16_t base) {
    return {std::uint16_t(base + write_port), std::uint16_t(base ? 1 : 0)};
  }

  explicit SoundBlaster(AudioPath& audio);
  void reset();
  // `offset` is the port minus the card's base (0x00 to 0x0F).
  std::uint8_t read(std::uint16_t offset, Ticks now);
  void write(std::uint16_t offset, std::uint8_t value, Ticks now);
  // Until when a read of the port gives the same value; `now` when that is not known.
  Ticks stable_until(std::uint16_t offset, Ticks now) const;

  // The write port's read (bit 7: busy), until when it holds, and its write.
  std::uint8_t read_write_status(Ticks now) const { return now < busy_until_ ? status_set : status_clear; }
  Ticks write_status_stable_until(Ticks now) const { return busy_until_ > now ? busy_until_ : now; }
  void write_byte(std::uint8_t value, Ticks now);

  bool speaker_on() const { return speaker_on_; }
  std::uint8_t dac() const { return dac_; }

 private:
  void take_answer(Ticks now);
  void send_level(Ticks now);
  [[gnu::noinline]] void write_reset(std::uint8_t value, Ticks now);  // the reset port

  // A status port's byte: bit 7 tells; the other bits read as 1.
  static constexpr std::uint8_t status_set = 0xFF;
  static constexpr std::uint8_t status_clear = 0x7F;

  // What a byte written to the write port is: a command, the level that follows
  // command 0x10, or nothing while the reset line is held.
  enum class NextByte : std::uint8_t { command, dac_level, ignored };

  AudioPath& audio_;
  std::size_t source_;
  NextByte next_byte_ = NextByte::command;
  Ticks answer_at_ = never;  // when 0xAA becomes readable after a reset
  bool data_available_ = false;
  std::uint8_t read_data_ = 0xFF;
  Ticks busy_until_ = 0;
  bool speaker_on_ = false;
  std::uint8_t dac_ = 0x80;
};

}  // namespace dravel
