/*
 * Passes each byte written to its own audio source as a level, stamped with the time of writing.
 */
#include "platform/lpt_dac.hpp"

#include "platform/audio_path.hpp"

namespace dravel {

LptDac::LptDac(AudioPath& audio) : audio_(audio), source_(audio.add_source()) {}

void LptDac::reset() { data_ = 0x80; }

void LptDac::write(std::uint8_t value, Ticks now) {
  data_ = value;
  audio_.set_level(source_, AudioPath::dac_level(value), now);
}

}  // namespace dravel
