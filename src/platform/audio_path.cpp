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
  started_ = false;
  integrated_to_ = period_start_ = period_end_ = 0;
  boundary_remainder_ = 0;
  area_ = 0;
  filtered_ = 0;
  pending_.clear();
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

void AudioPath::change_level(Source& s, std::int32_t level, Ticks now) {
  advance(now);
  sum_ += level - s.level;
  s.level = level;
  if (s.scheduled_at != never) {
    s.scheduled_at = never;
    refresh_earliest();
  }
}

void AudioPath::schedule_level(std::size_t source, std::int32_t level, Ticks at) {
  if (!enabled_) return;
  Source& s = sources_[source];
  s.scheduled_level = level;
  s.scheduled_at = at;
  earliest_scheduled_ = std::min(earliest_scheduled_, at);
}

void AudioPath::render_until(Ticks t, std::vector<std::int16_t>& out) {
  if (!enabled_) return;
  advance(t);
  if (out.empty())
    out.swap(pending_);
  else
    out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void AudioPath::advance(Ticks t) {
  while (earliest_scheduled_ <= t) {
    const Ticks at = earliest_scheduled_;
    integrate_to(at);
    for (Source& s : sources_) {
      if (s.scheduled_at != at) continue;
      sum_ += s.scheduled_level - s.level;
      s.level = s.scheduled_level;
      s.scheduled_at = never;
    }
    refresh_earliest();
  }
  integrate_to(t);
}

void AudioPath::refresh_earliest() {
  earliest_scheduled_ = never;
  for (const Source& s : sources_) earliest_scheduled_ = std::min(earliest_scheduled_, s.scheduled_at);
}

void AudioPath::integrate_to(Ticks t) {
  if (!started_) {
    // The first report starts the host clock.
    started_ = true;
    integrated_to_ = period_start_ = t;
    period_end_ = t + period_ticks;
    boundary_remainder_ = period_remainder;
  }
  if (t <= integrated_to_) return;
  while (period_end_ <= t) {
    area_ += std::int64_t{sum_} * std::int64_t(period_end_ - integrated_to_);
    emit(area_, period_end_ - period_start_);
    area_ = 0;
    integrated_to_ = period_start_ = period_end_;
    period_end_ += period_ticks;
    boundary_remainder_ += period_remainder;
    if (boundary_remainder_ >= rate_hz) {
      boundary_remainder_ -= rate_hz;
      ++period_end_;
    }
  }
  area_ += std::int64_t{sum_} * std::int64_t(t - integrated_to_);
  integrated_to_ = t;
}

void AudioPath::emit(std::int64_t area, Ticks period) {
  // A period is period_ticks long or one tick longer.
  constexpr double short_period_scale = 1.0 / double(period_ticks);
  constexpr double long_period_scale = 1.0 / double(period_ticks + 1);
  const auto mean = float(double(area) * (period == period_ticks ? short_period_scale : long_period_scale));
  filtered_ += low_pass_coefficient * (mean - filtered_);
  const float clamped = std::clamp(filtered_, -32768.0f, 32767.0f);
  pending_.push_back(std::int16_t(clamped + (clamped < 0 ? -0.5f : 0.5f)));
}

}  // namespace dravel
