#pragma once

#include <array>
#include <cstddef>

#include "platform/virtual_time.hpp"

namespace dravel {

// The machine's timed events. One slot per kind; simultaneous events run in the
// order of this enumeration.
enum class Event : std::size_t { timer_irq, retrace_start, key, count };

class Scheduler {
 public:
  void reset() { *this = {}; }
  void arm(Event e, Ticks at) {
    const Ticks before = due_[index(e)];
    due_[index(e)] = at;
    if (at <= earliest_) {
      earliest_ = at;
    } else if (before == earliest_) {
      refresh();
    }
  }
  Ticks due(Event e) const { return due_[index(e)]; }
  Ticks earliest() const { return earliest_; }

  struct Due {
    Event event;
    Ticks at;
  };
  // The first event due at or before `now`, disarmed; Event::count when none is.
  Due take_due(Ticks now) {
    if (earliest_ > now) return {Event::count, never};
    std::size_t first = 0;
    while (due_[first] != earliest_) ++first;  // the first of those due soonest
    Due due{Event(first), due_[first]};
    due_[first] = never;
    refresh();
    return due;
  }

 private:
  using DueTimes = std::array<Ticks, static_cast<std::size_t>(Event::count)>;
  static constexpr DueTimes nothing_due() {
    DueTimes due{};
    due.fill(never);
    return due;
  }
  static constexpr std::size_t index(Event e) { return static_cast<std::size_t>(e); }
  void refresh() {
    earliest_ = never;
    for (Ticks t : due_) earliest_ = t < earliest_ ? t : earliest_;
  }
  DueTimes due_ = nothing_due();
  Ticks earliest_ = never;
};

}  // namespace dravel
