#pragma once

#include <algorithm>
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

  void reset();
  void enable(bool on);
  bool enabled() const { return enabled_; }

  // A device's own slot, taken once when the device is built.
  std::size_t add_source();

  // The source's level from `now` on. Cancels a change the source scheduled for later.
  void set_level(std::size_t source, std::int32_t level, Ticks now) {
    if (!enabled_) return;
    Source& s = sources_[source];
    if (s.scheduled_at == never) {
      if (s.level == level) return;
      if (started_ && earliest_scheduled_ > now) {
        // The common case, a DAC's new byte: only the sum and its change are kept.
        sum_ += level - s.level;
        s.level = level;
        changes_.push_back({std::max(now, period_start_), sum_});
        return;
      }
    }
    change_level(s, level, now);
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
  // The sum of the levels from `at` on.
  struct Change {
    Ticks at;
    std::int32_t sum;
  };

  void start(Ticks t);
  void change_level(Source& s, std::int32_t level, Ticks now);
  void apply_scheduled(Ticks now);
  void refresh_earliest();

  bool enabled_ = false;
  std::vector<Source> sources_;
  std::int32_t sum_ = 0;              // the sources' levels added, after the last change
  Ticks earliest_scheduled_ = never;
  std::vector<Change> changes_;       // not yet rendered, in time order

  // Host sample k ends at floor(k * ticks_per_second / rate_hz) ticks after the
  // start, kept as a whole part and a remainder so nothing drifts.
  bool started_ = false;
  Ticks period_start_ = 0;
  Ticks period_end_ = 0;
  std::uint32_t boundary_remainder_ = 0;
  std::int32_t rendered_sum_ = 0;     // the sum at period_start_

  float filtered_ = 0;                // the low-pass's state
};

}  // namespace dravel
