#include "platform/audio_path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dravel {

namespace {

constexpr Ticks period_ticks = ticks_per_second / AudioPath::rate_hz;
constexpr std::uint32_t period_remainder = ticks_per_second % AudioPath::rate_hz;
constexpr double low_pass_hz = 12'000;

const float low_pass_coefficient =
    float(1 - std::exp(-2 * std::numbers::pi * low_pass_hz / AudioPath::rate_hz));

}  // namespace

void AudioPath::reset() {
  for (Source& s : sources_) s = Source{};
  sum_ = 0;
  earliest_scheduled_ = never;
  changes_.clear();
  started_ = false;
  period_start_ = period_end_ = 0;
  boundary_remainder_ = 0;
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

// The host clock starts with the first report or pull.
void AudioPath::start(Ticks t) {
  started_ = true;
  period_start_ = t;
  period_end_ = t + period_ticks;
  boundary_remainder_ = period_remainder;
}

void AudioPath::change_level(Source& s, std::int32_t level, Ticks now) {
  if (!started_) start(now);
  if (earliest_scheduled_ <= now) apply_scheduled(now);
  if (s.scheduled_at != never) {
    s.scheduled_at = never;
    refresh_earliest();
  }
  sum_ += level - s.level;
  s.level = level;
  changes_.push_back({std::max(now, period_start_), sum_});
}

void AudioPath::schedule_level(std::size_t source, std::int32_t level, Ticks at) {
  if (!enabled_) return;
  Source& s = sources_[source];
  s.scheduled_level = level;
  s.scheduled_at = at;
  earliest_scheduled_ = std::min(earliest_scheduled_, at);
}

void AudioPath::apply_scheduled(Ticks now) {
  while (earliest_scheduled_ <= now) {
    const Ticks at = earliest_scheduled_;
    for (Source& s : sources_) {
      if (s.scheduled_at != at) continue;
      sum_ += s.scheduled_level - s.level;
      s.level = s.scheduled_level;
      s.scheduled_at = never;
    }
    changes_.push_back({std::max(at, period_start_), sum_});
    refresh_earliest();
  }
}

void AudioPath::refresh_earliest() {
  earliest_scheduled_ = never;
  for (const Source& s : sources_) earliest_scheduled_ = std::min(earliest_scheduled_, s.scheduled_at);
}

void AudioPath::render_until(Ticks t, std::vector<std::int16_t>& out) {
  if (!enabled_) return;
  if (!started_) start(t);
  if (earliest_scheduled_ <= t) apply_scheduled(t);
  if (period_end_ > t) return;

  // Room for every period that can end by t, trimmed to those that did.
  const std::size_t first = out.size();
  out.resize(first + std::size_t((t - period_start_) / period_ticks) + 1);
  std::int16_t* pcm = out.data() + first;

  // Box filter: each host sample is the mean of the sum over its period, then the
  // low-pass. Locals, so the loop keeps them in registers.
  constexpr double short_period_scale = 1.0 / double(period_ticks);
  constexpr double long_period_scale = 1.0 / double(period_ticks + 1);
  const Change* change = changes_.data();
  const Change* const last = change + changes_.size();
  std::int32_t sum = rendered_sum_;
  Ticks start = period_start_;
  Ticks end = period_end_;
  std::uint32_t remainder = boundary_remainder_;
  float filtered = filtered_;
  const float coefficient = low_pass_coefficient;
  while (end <= t) {
    std::int64_t area = 0;
    Ticks from = start;
    for (; change != last && change->at < end; ++change) {
      area += std::int64_t{sum} * std::int64_t(change->at - from);
      from = change->at;
      sum = change->sum;
    }
    area += std::int64_t{sum} * std::int64_t(end - from);
    // A period is period_ticks long or one tick longer.
    const auto mean = float(double(area) * (end - start == period_ticks ? short_period_scale : long_period_scale));
    filtered += coefficient * (mean - filtered);
    const float clamped = std::clamp(filtered, -32768.0f, 32767.0f);
    *pcm++ = std::int16_t(clamped + (clamped < 0 ? -0.5f : 0.5f));

    start = end;
    end += period_ticks;
    remainder += period_remainder;
    if (remainder >= rate_hz) {
      remainder -= rate_hz;
      ++end;
    }
  }
  out.resize(std::size_t(pcm - out.data()));
  period_start_ = start;
  period_end_ = end;
  boundary_remainder_ = remainder;
  filtered_ = filtered;
  rendered_sum_ = sum;
  changes_.erase(changes_.begin(), changes_.begin() + (change - changes_.data()));
}

}  // namespace dravel
