/*
 * Computes the speaker's level from one moment, high_at_, rather than by stepping a counter.
 * Control words, counts and gate changes move that moment, then send_level passes the result to
 * the audio path. A nonzero paused_remaining_ goes with high_at_ at never, so a count is either
 * running or paused.
 */
#include "platform/pc_speaker.hpp"

#include "platform/audio_path.hpp"

namespace dravel {

namespace {

constexpr std::uint8_t gate_bit = 0x01;    // channel 2 counts
constexpr std::uint8_t cone_bit = 0x02;    // channel 2's output drives the cone
constexpr std::uint8_t output_bit = 0x20;  // channel 2's output, read back
constexpr std::uint8_t writable_bits = 0x0F;
constexpr std::uint8_t one_shot_mode = 0;

Ticks count_ticks(std::uint16_t count) { return (count == 0 ? 65536u : count) * ticks_per_pit_clock; }

}  // namespace

PcSpeaker::PcSpeaker(AudioPath& audio) : audio_(audio), source_(audio.add_source()) {}

void PcSpeaker::reset() {
  port61_ = 0;
  mode_ = 3;
  high_at_ = 0;
  paused_remaining_ = 0;
}

void PcSpeaker::channel2_control(std::uint8_t mode, Ticks now) {
  mode_ = mode;
  // Mode 0 stays low until a count arrives; for other modes 0 makes the output high at any time.
  high_at_ = mode == one_shot_mode ? never : 0;
  paused_remaining_ = 0;
  send_level(now);
}

void PcSpeaker::channel2_count(std::uint16_t count, Ticks now) {
  if (mode_ != one_shot_mode) return;
  // A new count starts over, with the output low until it runs out.
  if ((port61_ & gate_bit) != 0) {
    high_at_ = now + count_ticks(count);
    paused_remaining_ = 0;
  } else {
    high_at_ = never;
    paused_remaining_ = count_ticks(count);
  }
  send_level(now);
}

std::uint8_t PcSpeaker::read_port61(Ticks now) const {
  return std::uint8_t(port61_ | (output_high(now) ? output_bit : 0));
}

void PcSpeaker::write_port61(std::uint8_t value, Ticks now) {
  const bool gate_was = (port61_ & gate_bit) != 0;
  port61_ = value & writable_bits;
  const bool gate = (port61_ & gate_bit) != 0;
  // Without the test for never, a channel still awaiting its count would store a meaningless rest.
  if (gate_was && !gate && high_at_ != never && high_at_ > now) {
    paused_remaining_ = high_at_ - now;
    high_at_ = never;
  } else if (!gate_was && gate && paused_remaining_ != 0) {
    // With 300 ticks left, a gate raised at 5,000 gives 5,300.
    high_at_ = now + paused_remaining_;
    paused_remaining_ = 0;
  }
  send_level(now);
}

void PcSpeaker::send_level(Ticks now) {
  if (!audio_.enabled()) return;  // nobody listens
  if ((port61_ & cone_bit) == 0) {
    audio_.set_level(source_, 0, now);
    return;
  }
  audio_.set_level(source_, output_high(now) ? high_level : 0, now);
  // The rise is queued ahead, since no port access need occur when the count ends.
  if (high_at_ != never && high_at_ > now) audio_.schedule_level(source_, high_level, high_at_);
}

}  // namespace dravel
