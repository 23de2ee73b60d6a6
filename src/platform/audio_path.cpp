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
  origin_ = 0;
  rendered_ = 0;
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
  origin_ = period_start_ = t;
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

std::uint64_t AudioPath::periods_ended_by(Ticks t) const {
  if (t < origin_) return 0;
  const Ticks elapsed = t - origin_;
  const Ticks* const boundary = cycle_boundary.data();
  const Ticks into_cycle = elapsed % cycle_ticks;
  return elapsed / cycle_ticks * cycle +
         std::uint64_t(std::upper_bound(boundary + 1, boundary + cycle, into_cycle) - (boundary + 1));
}

void AudioPath::render_until(Ticks t, std::vector<std::int16_t>& out) {
  if (!enabled_) return;
  if (!started_) start(t);
  if (earliest_scheduled_ <= t) apply_scheduled(t);
  const std::uint64_t ended = periods_ended_by(t);
  if (ended <= rendered_) return;

  const auto count = std::size_t(ended - rendered_);
  const std::size_t first = out.size();
  out.resize(first + count + run - 1);  // room for to_pcm's last run
  std::int16_t* pcm = out.data() + first;
  if (next_change_ == changes_.data() + changes_.size()) make_room();
  *next_change_ = {never, 0};  // ends the scan for changes

  // A cycle's periods at a time (the part of it that is due): each host sample is
  // the mean of the sum over its period (a box filter): the sum at its start over
  // the whole period, corrected by each change within it; then the low-pass, kept
  // as float levels, which are turned into PCM together. Locals, so the loop keeps
  // them in registers.
  Change* change = changes_.data();
  Ticks next_at = change->at;
  std::int64_t sum = rendered_sum_;
  Ticks period_start = period_start_;
  float filtered = filtered_;
  const float coefficient = low_pass_coefficient;
  std::array<float, cycle + run - 1> level{};
  for (std::uint64_t k = rendered_; k < ended;) {
    const std::uint64_t cycle_number = k / cycle;
    const Ticks cycle_start = origin_ + cycle_number * cycle_ticks;
    const auto begin = std::size_t(k - cycle_number * cycle);
    const auto end = std::size_t(std::min<std::uint64_t>(cycle, ended - cycle_number * cycle));
    float* out_level = level.data();
    for (std::size_t j = begin; j < end; ++j) {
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
    to_pcm(level.data(), end - begin, pcm);
    pcm += end - begin;
    k += end - begin;
  }
  out.resize(first + count);
  rendered_ = ended;
  period_start_ = period_start;
  rendered_sum_ = std::int32_t(sum);
  filtered_ = filtered;
  next_change_ = std::copy(change, next_change_, changes_.data());  // those still due
}

}  // namespace dravel
