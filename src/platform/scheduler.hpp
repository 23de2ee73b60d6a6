#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "platform/virtual_time.hpp"

namespace dravel {

// The machine's timed events. One slot per kind; simultaneous events run in the
// order of this enumeration.
enum class Event : std::size_t { timer_irq, retrace_start, key, count };

class Scheduler {
 public:
  void reset() { *this = {}; }
  void arm(Event e, Ticks at) {
    due_[index(e)] = at;
    if (at < earliest_ || (at == earliest_ && index(e) <= first_)) {
      earliest_ = at;
      first_ = index(e);
    } else if (index(e) == first_) {
      refresh();
    }
  }
  Ticks due(Event e) const { return due_[index(e)]; }
  Ticks earliest() const { return earliest_; }

  struct Due {
    Event event;
    Ticks at;
  };
  // The first event due at or before `now`, still armed: running it re-arms its
  // slot, or disarms it (arms it at `never`). Event::count when none is due.
  Due first_due(Ticks now) const { return earliest_ <= now ? Due{Event(first_), earliest_} : Due{Event::count, never}; }

 private:
  using DueTimes = std::array<Ticks, static_cast<std::size_t>(Event::count)>;
  static constexpr DueTimes nothing_due() {
    DueTimes due{};
    due.fill(never);
    return due;
  }
  static constexpr std::size_t index(Event e) { return static_cast<std::size_t>(e); }
  // The earliest time, and the first slot that holds it; the slots visited as a
  // fold, which the compiler lays out straight, on locals (stored into members,
  // each step would have to be written back before the next slot's load).
  void refresh() {
    Ticks earliest = never;
    std::size_t first = 0;
    const auto take_if_sooner = [&](std::size_t e) {
      if (due_[e] < earliest) {
        earliest = due_[e];
        first = e;
      }
    };
    [&]<std::size_t... e>(std::index_sequence<e...>) { (take_if_sooner(e), ...); }
    (std::make_index_sequence<std::tuple_size_v<DueTimes>>{});
    earliest_ = earliest;
    first_ = first;
  }
  DueTimes due_ = nothing_due();
  Ticks earliest_ = never;
  std::size_t first_ = 0;  // the slot of earliest_, the first of those due then
};

}  // namespace dravel
