#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/virtual_time.hpp"

namespace dravel {

// Turns the sound devices' analog levels over virtual time into host PCM: 48 kHz,
// mono, 16-bit. Each device holds its level until it reports a new one (sample and
// hold); the path adds the devices' levels, averages the sum over each host sample
// period (so a pulse-width signal is heard as its mean) and passes it through a
// gentle first-order low-pass, as a card's output stage would.
//
// Off by default: then the devices report nothing and the path does no work. While
// on, the changes wait until render_until takes them, so a front end that turns it
// on pulls regularly.
class AudioPath {
 public:
  static constexpr std::uint32_t rate_hz = 48'000;
  // Levels are in PCM units: an 8-bit DAC's byte b is (b - 128) * 256.
  static constexpr std::int32_t dac_level(std::uint8_t byte) { return (std::int32_t{byte} - 128) * 256; }
  // A level as a PCM sample: clamped, and rounded to the nearest, halves away from
  // zero, by adding the largest float below a half and cutting off the fraction.
  // For every level in range the sum rounds up past a whole number only from a half
  // or more (adding 0.5 itself would take 0.49999997 to 1).
  static std::int16_t pcm_sample(float level) {
    constexpr float below_half = 0.49999997f;
    const float clamped = std::clamp(level, -32768.0f, 32767.0f);
    return std::int16_t(clamped + std::copysign(below_half, clamped));
  }

  AudioPath() = default;
  AudioPath(const AudioPath&) = delete;  // it points into its own buffer
  AudioPath& operator=(const AudioPath&) = delete;

  void reset();
  void enable(bool on);
  bool enabled() const { return enabled_; }

  // A device's own slot, taken once when the device is built.
  std::size_t add_source();

  // The source's level from `now` on. Cancels a change the source scheduled for later.
  void set_level(std::size_t source, std::int32_t level, Ticks now) {
    if (!direct_) {
      if (enabled_) change_level(source, level, now);
      return;
    }
    // The common case, a DAC's new byte: only the step is kept.
    std::int32_t& held = sources_[source].level;
    if (held == level) return;
    const std::int32_t step = level - held;
    held = level;
    record(now, step);
  }
  // The source's level becomes `level` at `at` (not before its last report), unless
  // the source reports again before then.
  void schedule_level(std::size_t source, std::int32_t level, Ticks at);

  // Appends the PCM of every host sample period that has ended by `t`.
  void render_until(Ticks t, std::vector<std::int16_t>& out);

 private:
  struct Source {
    std::int32_t level = 0;
    std::int32_t scheduled_level = 0;
    Ticks scheduled_at = never;
  };
  // The sum of the levels changes by `step` at `at`.
  struct Change {
    Ticks at;
    std::int32_t step;
  };

  void record(Ticks at, std::int32_t step) {
    if (next_change_ == changes_.data() + changes_.size()) return record_with_more_room(at, step);
    *next_change_++ = {std::max(at, period_start_), step};
  }
  // The rare paths out of line, so set_level's common case stays a few
  // instructions in the caller, with no registers to save.
  [[gnu::noinline]] void record_with_more_room(Ticks at, std::int32_t step);
  [[gnu::noinline]] void change_level(std::size_t source, std::int32_t level, Ticks now);
  void make_room();
  void start(Ticks t);
  void apply_scheduled(Ticks now);
  void refresh_earliest();

  bool enabled_ = false;
  bool direct_ = false;  // on, started and nothing scheduled: set_level only records
  std::vector<Source> sources_;
  Ticks period_start_ = 0;         // where the next host sample period begins
  Change* next_change_ = nullptr;  // in changes_: those before are not yet rendered, in time order
  std::vector<Change> changes_;
  Ticks earliest_scheduled_ = never;

  // Host sample k begins floor(k * ticks_per_second / rate_hz) ticks after the
  // start: counted in cycles of `rate_hz / gcd(ticks_per_second % rate_hz, rate_hz)`
  // periods, each cycle the same whole number of ticks long, so nothing drifts.
  bool started_ = false;
  Ticks cycle_start_ = 0;            // where the cycle of the next period begins
  std::uint32_t next_in_cycle_ = 0;  // the next period's place in its cycle
  std::int32_t rendered_sum_ = 0;    // the sum at period_start_

  float filtered_ = 0;  // the low-pass's state
};

}  // namespace dravel
