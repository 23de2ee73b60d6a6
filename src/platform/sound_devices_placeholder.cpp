// Placeholder until the sound devices land: lets the machine link. Delete it when
// lpt_dac.cpp, sound_blaster.cpp, pc_speaker.cpp and audio_path.cpp arrive.
#include "platform/audio_path.hpp"
#include "platform/lpt_dac.hpp"
#include "platform/pc_speaker.hpp"
#include "platform/sound_blaster.hpp"

namespace dravel {
void AudioPath::reset() {}
void LptDac::reset() {}
std::uint8_t LptDac::read() const { return 0; }
void LptDac::write(std::uint8_t, Ticks) {}
void SoundBlaster::reset() {}
std::uint8_t SoundBlaster::read(std::uint16_t, Ticks) { return 0xFF; }
void SoundBlaster::write(std::uint16_t, std::uint8_t, Ticks) {}
Ticks SoundBlaster::stable_until(std::uint16_t, Ticks now) const { return now; }
void PcSpeaker::reset() {}
void PcSpeaker::channel2_control(std::uint8_t, Ticks) {}
void PcSpeaker::channel2_count(std::uint16_t, Ticks) {}
std::uint8_t PcSpeaker::read_port61(Ticks) const { return 0; }
void PcSpeaker::write_port61(std::uint8_t, Ticks) {}
}  // namespace dravel
