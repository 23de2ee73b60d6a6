#include "platform/sound_blaster.hpp"

#include "platform/audio_path.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t reset_port = 0x06;
constexpr std::uint16_t read_data_port = 0x0A;
constexpr std::uint16_t read_status_port = 0x0E;

constexpr std::uint8_t ready_answer = 0xAA;

constexpr std::uint8_t command_direct_dac = 0x10;
constexpr std::uint8_t command_speaker_on = 0xD1;

}  // namespace

SoundBlaster::SoundBlaster(AudioPath& audio) : audio_(audio), source_(audio.add_source()) {}

void SoundBlaster::reset() {
  next_byte_ = NextByte::command;
  answer_at_ = never;
  data_available_ = false;
  read_data_ = 0xFF;
  busy_until_ = 0;
  speaker_on_ = false;
  dac_ = 0x80;
}

void SoundBlaster::take_answer(Ticks now) {
  if (now < answer_at_) return;
  answer_at_ = never;
  read_data_ = ready_answer;
  data_available_ = true;
}

// The answer to a reset is seen only through the two data ports and changed only by
// another reset, so only those take it at its time; the busy reads before every byte
// sent skip that test.
std::uint8_t SoundBlaster::read(std::uint16_t offset, Ticks now) {
  switch (offset) {
    case write_port: return read_write_status(now);
    case read_data_port:
      take_answer(now);
      data_available_ = false;
      return read_data_;
    case read_status_port: take_answer(now); return data_available_ ? status_set : status_clear;
    default: return 0xFF;
  }
}

// The DAC is heard only while the speaker is on. Inline: a DAC byte comes at every
// timer interrupt.
inline void SoundBlaster::send_level(Ticks now) {
  audio_.set_level(source_, speaker_on_ ? AudioPath::dac_level(dac_) : 0, now);
}

void SoundBlaster::write(std::uint16_t offset, std::uint8_t value, Ticks now) {
  if (offset == write_port)
    write_byte(value, now);
  else if (offset == reset_port)
    write_reset(value, now);
}

// A command, or the level that follows command 0x10; nothing while reset is held.
void SoundBlaster::write_byte(std::uint8_t value, Ticks now) {
  if (next_byte_ == NextByte::ignored) return;
  busy_until_ = now + busy_ticks;
  if (next_byte_ == NextByte::dac_level) {
    next_byte_ = NextByte::command;
    dac_ = value;
    send_level(now);
  } else if (value == command_direct_dac) {
    next_byte_ = NextByte::dac_level;
  } else if (value == command_speaker_on) {
    speaker_on_ = true;
    send_level(now);
  }
}

// Apart from the write port's path, which then stays small enough to inline where
// the bus calls it.
void SoundBlaster::write_reset(std::uint8_t value, Ticks now) {
  take_answer(now);  // an answer already given stays in the data latch
  if ((value & 1) != 0) {
    // Reset held: the DSP forgets its command and mutes its speaker.
    next_byte_ = NextByte::ignored;
    answer_at_ = never;
    data_available_ = false;
    speaker_on_ = false;
    send_level(now);
  } else if (next_byte_ == NextByte::ignored) {
    next_byte_ = NextByte::command;
    answer_at_ = now + reset_answer_ticks;
  }
}

// A value that settles only by a write promises nothing: the polling loop that
// saw it change must see the new value at once, not after a skip.
Ticks SoundBlaster::stable_until(std::uint16_t offset, Ticks now) const {
  switch (offset) {
    case read_data_port:
    case read_status_port: return answer_at_ > now && answer_at_ != never ? answer_at_ : now;
    case write_port: return write_status_stable_until(now);
    default: return now;
  }
}

}  // namespace dravel
