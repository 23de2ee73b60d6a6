#include "platform/scheduler.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dravel {
namespace {

constexpr std::size_t event_count = static_cast<std::size_t>(Event::count);

void expect_nothing_due(const Scheduler& s) {
  for (std::size_t e = 0; e < event_count; ++e) EXPECT_EQ(s.due(Event(e)), never) << "event " << e;
  EXPECT_EQ(s.earliest(), never);
}

TEST(Scheduler, NothingIsDueUntilArmedOrAfterAReset) {
  Scheduler s;
  expect_nothing_due(s);
  for (std::size_t e = 0; e < event_count; ++e) s.arm(Event(e), 10 * e);
  s.reset();
  expect_nothing_due(s);
  EXPECT_EQ(s.first_due(never - 1).event, Event::count);
}

TEST(Scheduler, SimultaneousEventsRunInTheirFixedOrder) {
  Scheduler s;
  s.arm(Event::key, 100);
  s.arm(Event::retrace_start, 100);
  s.arm(Event::timer_irq, 100);
  std::vector<Event> order;
  for (auto due = s.first_due(100); due.event != Event::count; due = s.first_due(100)) {
    order.push_back(due.event);
    EXPECT_EQ(due.at, 100u);
    s.arm(due.event, never);
  }
  EXPECT_EQ(order, (std::vector<Event>{Event::timer_irq, Event::retrace_start, Event::key}));
  expect_nothing_due(s);
}

// A due event is re-armed in its own slot: the others' times decide what comes
// next, a tie going to the first in the enumeration.
TEST(Scheduler, ReArmingTheFirstEventLetsTheNextOneThrough) {
  Scheduler s;
  s.arm(Event::timer_irq, 100);
  s.arm(Event::retrace_start, 150);
  s.arm(Event::key, 120);
  EXPECT_EQ(s.first_due(99).event, Event::count);
  std::vector<std::pair<Event, Ticks>> order;
  for (auto due = s.first_due(200); due.event != Event::count; due = s.first_due(200)) {
    order.emplace_back(due.event, due.at);
    if (due.event == Event::timer_irq)
      s.arm(Event::timer_irq, due.at + 50);
    else
      s.arm(due.event, never);
  }
  EXPECT_EQ(order, (std::vector<std::pair<Event, Ticks>>{{Event::timer_irq, 100},
                                                         {Event::key, 120},
                                                         {Event::timer_irq, 150},
                                                         {Event::retrace_start, 150},
                                                         {Event::timer_irq, 200}}));
  EXPECT_EQ(s.earliest(), 250u);
  EXPECT_EQ(s.first_due(249).event, Event::count);
}

}  // namespace
}  // namespace dravel
