#include "platform/audio_path.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace dravel {

namespace {

constexpr Ticks period_ticks = ticks_per_second / AudioPath::rate_hz;
constexpr std::uint32_t period_remainder = ticks_per_second % AudioPath::rate_hz;
constexpr double low_pass_hz = 12'000;

const float low_pass_coefficient = float(1 - std::exp(-2 * std::numbers::pi * low_pass_hz / AudioPath::rate_hz));

// A period is period_ticks long, or one tick longer whenever the remainders have
// added up to another tick; the pattern repeats every `cycle` periods.
constexpr std::uint32_t cycle = AudioPath::rate_hz / std::gcd(period_remainder, AudioPath::rate_hz);

// Host sample j of a cycle ends cycle_boundary[j + 1] ticks after the cycle begins.
constexpr std::array<Ticks, cycle + 1> cycle_boundary = [] {
  std::array<Ticks, cycle + 1> boundary{};
  for (std::uint32_t j = 0; j <= cycle; ++j)
    boundary[j] = j * period_ticks + Ticks{j} * period_remainder / AudioPath::rate_hz;
  return boundary;
}();
constexpr Ticks cycle_ticks = cycle_boundary[cycle];

// What turns the area under host sample j of a cycle into its mean.
constexpr std::array<double, cycle> period_scale = [] {
  std::array<double, cycle> scale{};
  for (std::uint32_t j = 0; j < cycle; ++j) scale[j] = 1.0 / double(cycle_boundary[j + 1] - cycle_boundary[j]);
  return scale;
}();

// The periods of a cycle that have ended `into_cycle` ticks after it began (less
// than a cycle's length).
std::uint32_t periods_ended_in_cycle(Ticks into_cycle) {
  const Ticks* const boundary = cycle_boundary.data();
  return std::uint32_t(std::upper_bound(boundary + 1, boundary + cycle, into_cycle) - (boundary + 1));
}

// The low-pass's output as PCM, in whole runs of a fixed length, which the compiler
// turns into vector instructions: up to run - 1 levels and samples past `count` are
// written too.
constexpr std::size_t run = 16;
[[gnu::noinline]] void to_pcm(const float* level, std::size_t count, std::int16_t* pcm) {
  for (std::size_t i = 0; i < count; i += run, level += run, pcm += run)
    for (std::size_t j = 0; j < run; ++j) pcm[j] = AudioPath::pcm_sample(level[j]);
}

}  // namespace

void AudioPath::reset() {
  for (Source& s : sources_) s = Source{};
  direct_ = false;
  period_start_ = 0;
  next_change_ = changes_.data();
  earliest_scheduled_ = never;
  started_ = false;
  cycle_start_ = 0;
  next_in_cycle_ = 0;
  rendered_sum_ = 0;
  filtered_ = 0;
}

void AudioPath::enable(bool on) {
  if (on == enabled_) return;
  reset();
  enabled_ = on;
}

std::size_t AudioPath::add_source() {
  sources_.push_back(Source{});
  return sources_.size() - 1;
}

void AudioPath::make_room() {
  const std::ptrdiff_t pending = next_change_ - changes_.data();
  changes_.resize(std::max<std::size_t>(64, 2 * changes_.size()));
  next_change_ = changes_.data() + pending;
}

void AudioPath::record_with_more_room(Ticks at, std::int32_t step) {
  make_room();
  record(at, step);
}

// The host clock starts with the first report or pull.
void AudioPath::start(Ticks t) {
  started_ = true;
  cycle_start_ = period_start_ = t;
  next_in_cycle_ = 0;
  direct_ = earliest_scheduled_ == never;
}

void AudioPath::change_level(std::size_t source, std::int32_t level, Ticks now) {
  Source& s = sources_[source];
  if (s.scheduled_at == never && s.level == level) return;
  if (!started_) start(now);
  if (earliest_scheduled_ <= now) apply_scheduled(now);
  if (s.scheduled_at != never) {
    s.scheduled_at = never;
    refresh_earliest();
  }
  record(now, level - s.level);
  s.level = level;
}

void AudioPath::schedule_level(std::size_t source, std::int32_t level, Ticks at) {
  if (!enabled_) return;
  Source& s = sources_[source];
  s.scheduled_level = level;
  s.scheduled_at = at;
  earliest_scheduled_ = std::min(earliest_scheduled_, at);
  direct_ = false;
}

void AudioPath::apply_scheduled(Ticks now) {
  while (earliest_scheduled_ <= now) {
    const Ticks at = earliest_scheduled_;
    std::int32_t step = 0;
    Ticks next = never;
    for (Source& s : sources_) {
      if (s.scheduled_at == at) {
        step += s.scheduled_level - s.level;
        s.level = s.scheduled_level;
        s.scheduled_at = never;
      }
      next = std::min(next, s.scheduled_at);
    }
    record(at, step);
    earliest_scheduled_ = next;
  }
  direct_ = earliest_scheduled_ == never;
}

void AudioPath::refresh_earliest() {
  earliest_scheduled_ = never;
  for (const Source& s : sources_) earliest_scheduled_ = std::min(earliest_scheduled_, s.scheduled_at);
  direct_ = started_ && earliest_scheduled_ == never;
}

void AudioPath::render_until(Ticks t, std::vector<std::int16_t>& out) {
  if (!enabled_) return;
  if (!started_) start(t);
  if (earliest_scheduled_ <= t) apply_scheduled(t);
  if (t < period_start_) return;
  if (next_change_ == changes_.data() + changes_.size()) make_room();
  *next_change_ = {never, 0};  // ends the scan for changes

  // A cycle's periods at a time (the part of it that has ended by t): each host
  // sample is the mean of the sum over its period (a box filter): the sum at its
  // start over the whole period, corrected by each change within it; then the
  // low-pass, kept as float levels, which are turned into PCM together and added
  // to `out`. The cycles are followed from the one that holds the next period, so
  // nothing is divided. Locals, so the loop keeps them in registers.
  Change* change = changes_.data();
  Ticks next_at = change->at;
  std::int64_t sum = rendered_sum_;
  Ticks period_start = period_start_;
  Ticks cycle_start = cycle_start_;
  std::uint32_t first = next_in_cycle_;
  float filtered = filtered_;
  const float coefficient = low_pass_coefficient;
  std::array<float, cycle + run - 1> level{};
  std::array<std::int16_t, cycle + run - 1> pcm;
  for (;;) {
    const Ticks into_cycle = t - cycle_start;
    const std::uint32_t end = into_cycle >= cycle_ticks ? cycle : periods_ended_in_cycle(into_cycle);
    float* out_level = level.data();
    for (std::uint32_t j = first; j < end; ++j) {
      const Ticks period_end = cycle_start + cycle_boundary[j + 1];
      std::int64_t area = sum * std::int64_t(period_end - period_start);
      for (; next_at < period_end; next_at = (++change)->at) {
        area += std::int64_t{change->step} * std::int64_t(period_end - next_at);
        sum += change->step;
      }
      period_start = period_end;
      const auto mean = float(double(area) * period_scale[j]);
      filtered += coefficient * (mean - filtered);
      *out_level++ = filtered;
    }
    if (end > first) {
      to_pcm(level.data(), end - first, pcm.data());
      out.insert(out.end(), pcm.data(), pcm.data() + (end - first));
    }
    if (end < cycle) {
      first = end;
      break;
    }
    cycle_start += cycle_ticks;
    first = 0;
  }
  cycle_start_ = cycle_start;
  next_in_cycle_ = first;
  period_start_ = period_start;
  rendered_sum_ = std::int32_t(sum);
  filtered_ = filtered;
  next_change_ = std::copy(change, next_change_, changes_.data());  // those still due
}

}  // namespace dravel
