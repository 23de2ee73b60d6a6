#include "platform/scheduler.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(s.take_due(never - 1).event, Event::count);
}

TEST(Scheduler, SimultaneousEventsRunInTheirFixedOrder) {
  Scheduler s;
  s.arm(Event::key, 100);
  s.arm(Event::retrace_start, 100);
  s.arm(Event::timer_irq, 100);
  std::vector<Event> order;
  for (auto due = s.take_due(100); due.event != Event::count; due = s.take_due(100)) {
    order.push_back(due.event);
    EXPECT_EQ(due.at, 100u);
  }
  EXPECT_EQ(order, (std::vector<Event>{Event::timer_irq, Event::retrace_start, Event::key}));
  expect_nothing_due(s);
}

}  // namespace
}  // namespace dravel
