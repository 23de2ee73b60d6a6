#include "platform/machine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "host/runs/pc_keys.hpp"
#include "loop_trace.hpp"
#include "make_machine.hpp"
#include "test_host.hpp"
#include "timer_handler.hpp"

namespace dravel {
namespace {

using testing::TestHost;

constexpr std::uint16_t divisor_25khz = 47;
constexpr Ticks period_25khz = divisor_25khz * ticks_per_pit_clock;

// A machine whose IRQ 0 runs a counting handler at 25 kHz and whose IRQ 1 runs a
// handler that takes the byte from port 0x60; each sends its end of interrupt only
// when told to.
struct TimerFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{}, host};
  std::vector<Ticks> interrupts;
  std::vector<int> lines;  // the IRQ of each handler run, in order
  bool send_eoi = true;
  bool keyboard_eoi = true;

  void SetUp() override {
    pc.cli();
    testing::install_timer_handler(pc, divisor_25khz, [this] {
      interrupts.push_back(pc.now());
      lines.push_back(0);
      EXPECT_FALSE(pc.interrupts_enabled());
      if (send_eoi) pc.out8(0x20, 0x20);
    });
    const FarPointer keyboard = pc.add_routine([this] {
      lines.push_back(1);
      pc.in8(0x60);
      if (keyboard_eoi) pc.out8(0x20, 0x20);
    });
    pc.write16(0, 0x24, keyboard.offset);
    pc.write16(0, 0x26, keyboard.segment);
  }
  // Port reads that are no polling loop: alternate two ports.
  void busy_for(Ticks duration) {
    const Ticks end = pc.now() + duration;
    for (int i = 0; pc.now() < end; ++i) pc.in8(i % 2 ? 0x21 : 0x20);
  }
  long keyboard_interrupts() const { return std::count(lines.begin(), lines.end(), 1); }
};

TEST_F(TimerFixture, InterruptArrivesAtTheFirstAccessAfterItsTime) {
  const Ticks start = pc.now();
  pc.sti();
  busy_for(3 * period_25khz + ticks_per_microsecond);
  ASSERT_EQ(interrupts.size(), 3u);
  for (std::size_t i = 0; i < interrupts.size(); ++i) {
    const Ticks due = start + (i + 1) * period_25khz;
    EXPECT_GE(interrupts[i], due);
    EXPECT_LT(interrupts[i], due + port_access_ticks + 1) << "delivered at the first access after it was due";
  }
}

TEST_F(TimerFixture, HeldWhileDisabledOrMaskedThenTakenOnce) {
  busy_for(3 * period_25khz);  // interrupts still disabled from SetUp
  EXPECT_TRUE(interrupts.empty());
  pc.out8(0x21, 0x01);  // mask IRQ 0
  pc.sti();
  busy_for(2 * period_25khz);
  EXPECT_TRUE(interrupts.empty());
  pc.out8(0x21, 0x00);
  pc.in8(0x20);
  // The request latched while held is taken once, not once per missed period.
  EXPECT_EQ(interrupts.size(), 1u);
}

TEST_F(TimerFixture, NoSecondInterruptBeforeTheEndOfInterrupt) {
  send_eoi = false;
  pc.sti();
  busy_for(5 * period_25khz);
  EXPECT_EQ(interrupts.size(), 1u);
  EXPECT_EQ(pc.pic.in_service(), 0x01);
  pc.out8(0x20, 0x20);
  pc.in8(0x21);
  EXPECT_EQ(interrupts.size(), 2u);
}

TEST_F(TimerFixture, PeriodicRequestsDoNotDrift) {
  pc.sti();
  busy_for(1000 * period_25khz + ticks_per_microsecond);
  ASSERT_EQ(interrupts.size(), 1000u);
  // The 1000th is due exactly 1000 periods after the divisor was written.
  EXPECT_LT(interrupts.back() - interrupts.front(), 999 * period_25khz + port_access_ticks + 1);
}

TEST_F(TimerFixture, TimerOutranksTheKeyboardAndHoldsItBackWhileInService) {
  send_eoi = false;
  busy_for(Keyboard::byte_transfer_ticks);  // interrupts disabled: IRQ 0 waits
  pc.sti();
  pc.in8(0x21);  // IRQ 0 taken and left in service
  pc.press_key({0x1E, 'a'}, pc.now());
  pc.in8(0x21);  // the byte arrives within the same timer period
  EXPECT_EQ(pc.pic.requests(), 0x02);
  busy_for(2 * period_25khz);
  EXPECT_EQ(lines, std::vector<int>{0}) << "IRQ 1 waits behind IRQ 0 in service";
  EXPECT_EQ(pc.pic.requests(), 0x03);
  send_eoi = true;
  pc.out8(0x20, 0x20);
  pc.in8(0x21);
  EXPECT_EQ(lines, (std::vector<int>{0, 0, 1})) << "both waiting: the timer first";
}

TEST_F(TimerFixture, KeyboardInServiceHoldsBackItsNextByteButNotTheTimer) {
  keyboard_eoi = false;
  pc.sti();
  pc.press_key({0x1E, 'a'}, pc.now());
  pc.release_key({0x1E, 'a'}, pc.now());
  busy_for(100 * period_25khz);  // 4 ms: the break came 1 ms after the make was read
  EXPECT_EQ(keyboard_interrupts(), 1);
  EXPECT_EQ(pc.pic.requests() & 0x02, 0x02) << "the break waits";
  // Each timer end of interrupt clears IRQ 0, the highest in service, not IRQ 1.
  EXPECT_GE(interrupts.size(), 99u);
  EXPECT_EQ(pc.pic.in_service(), 0x02);
  pc.out8(0x20, 0x20);
  pc.in8(0x21);
  EXPECT_EQ(keyboard_interrupts(), 2);
}

// copy_words against the word moves it stands for, on two machines whose 25 kHz
// handler changes the map mask at every interrupt: the same planes, memory, time
// and interrupt times, across the window's end, an offset's wrap, a source in the
// window, one past 1 MiB and a target off the planes' cells.
TEST(Machine, CopyWordsIsItsWordMovesAtTheSameCostsAndInterruptPoints) {
  struct Case {
    FarPointer to, from;
    std::uint32_t words;
  } cases[] = {
      {{0xA000, 0}, {0x1000, 0}, 32000},      {{0xA000, 0xFFF0}, {0x1000, 0x11}, 40},
      {{0xAFF0, 0}, {0x1000, 0}, 0x100},      {{0x2000, 0}, {0xA000, 0x100}, 600},
      {{0xA000, 0x40}, {0xFFFF, 0x0008}, 80}, {{0x9FFF, 0x0FF8}, {0x1000, 0}, 30},
      {{0xA000, 0x1233}, {0x1000, 0x5}, 77},
  };
  for (const Case& c : cases) {
    TestHost hosts[2];
    std::vector<Ticks> interrupts[2];
    std::unique_ptr<Machine> pcs[2];
    for (int m = 0; m < 2; ++m) {
      pcs[m] = testing::make_machine(hosts[m]);
      Machine& pc = *pcs[m];
      Registers mode{.ax = 0x0013};
      pc.int10(mode);
      for (std::uint32_t a = 0; a < 0x100000; ++a) pc.memory.data()[a] = std::uint8_t(a * 7 + (a >> 8));
      for (std::uint16_t a = 0; a < 0x200; ++a) pc.write8(0xA000, a, std::uint8_t(a));
      pc.cli();
      testing::install_timer_handler(pc, divisor_25khz, [&pc, &times = interrupts[m]] {
        times.push_back(pc.now());
        pc.out8(0x3C4, 0x02);
        pc.out8(0x3C5, times.size() % 2 ? 0x05 : 0x0F);
        pc.out8(0x20, 0x20);
      });
      pc.sti();
    }
    pcs[0]->copy_words(c.to, c.from, c.words);
    FarPointer to = c.to, from = c.from;
    for (std::uint32_t i = 0; i < c.words; ++i) {
      pcs[1]->write16(to.segment, to.offset, pcs[1]->read16(from.segment, from.offset));
      to.offset = std::uint16_t(to.offset + 2);
      from.offset = std::uint16_t(from.offset + 2);
    }
    const auto where = ::testing::Message() << std::hex << c.to.segment << ":" << c.to.offset;
    EXPECT_EQ(pcs[0]->now(), pcs[1]->now()) << where;
    EXPECT_EQ(interrupts[0], interrupts[1]) << where;
    EXPECT_FALSE(interrupts[0].empty() && c.words > 1000) << where;
    EXPECT_TRUE(
        std::equal(pcs[0]->memory.data(), pcs[0]->memory.data() + ConventionalMemory::size, pcs[1]->memory.data()))
        << where;
    bool same_planes = true;
    for (int plane = 0; plane < 4; ++plane)
      for (std::uint32_t a = 0; a < 0x10000; ++a)
        same_planes &=
            pcs[0]->vga.plane_byte(plane, std::uint16_t(a)) == pcs[1]->vga.plane_byte(plane, std::uint16_t(a));
    EXPECT_TRUE(same_planes) << where;
  }
}

TEST(Machine, BiosTickAdvancesTimeOfDayAtPowerOn) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.advance_to(ticks_per_second);
  const std::uint16_t ticks = pc.memory.read16(bda_tick_count);
  EXPECT_EQ(ticks, 18);  // 1,193,180 / 65,536 = 18.2 Hz
}

// Where chips claim the same port the fixed system ports win, then the VGA's, then
// the printer ports, then the card; a port that nobody answers reads 0xFF.
TEST(Machine, OverlappingPortsGoToTheChipThatWinsAndTheRestFloat) {
  TestHost host;
  const auto machine =
      testing::make_machine(host, {.lpt1_port = 0x61, .lpt2_port = 0x3C8, .sound_blaster_base = 0x270});
  Machine& pc = *machine;
  pc.out8(0x61, 0x03);
  EXPECT_EQ(pc.in8(0x61) & 0x0F, 0x03) << "the speaker's port";
  pc.out8(0x3C8, 0x12);
  EXPECT_EQ(pc.in8(0x3C8), 0x12) << "the DAC write index";
  EXPECT_EQ(pc.lpt1.read(), 0x80);
  EXPECT_EQ(pc.lpt2.read(), 0x80);
  EXPECT_EQ(pc.in8(0x2F0), 0xFF);

  const auto with_card = testing::make_machine(host, {.lpt1_port = 0x27A, .lpt2_port = 0, .sound_blaster_base = 0x270});
  Machine& card = *with_card;
  card.out8(0x27A, 0x42);
  EXPECT_EQ(card.in8(0x27A), 0x42) << "the printer port, not the DSP's read data";
  EXPECT_EQ(card.in8(0x27E) & 0x80, 0) << "the card's other ports: no data available";
}

TEST(Machine, PollingAPortWithoutAPromiseCostsEveryRead) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.cli();
  const Ticks start = pc.now();
  for (int i = 0; i < 100; ++i) pc.in8(0x2F0);
  EXPECT_EQ(pc.now() - start, 100 * port_access_ticks);
}

TEST(Machine, PollingNeverSkipsAnEdgeThatCameBetweenTwoReads) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.cli();
  const Ticks retrace_start = 5 * ticks_per_frame + Vga::retrace_start_line * ticks_per_line;
  // The first read just before the retrace, the second just inside it.
  pc.advance_to(retrace_start - port_access_ticks - port_access_ticks / 2);
  EXPECT_EQ(pc.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(pc.in8(0x3DA) & 0x08, 0x08) << "the retrace is seen, not jumped over";
  EXPECT_LT(pc.now(), retrace_start + port_access_ticks);
}

// The wait for the retrace through poll, and a loop of in8, with the machine's
// shortcuts and without: with the timer at 25 kHz, its handler reading the port
// too, and waits back to back, the third and fourth for the same bit, each sees the
// same interrupts at the same ticks and ends on the same read; traced, they list
// the same accesses but for the repeated reads that a skip leaves out. A loop of
// in8 makes every read with or without shortcuts; its waits here are each after a
// display access, as a frame's drawing would be.
TEST(Machine, AWaitForTheRetraceReadsAsALoopOfReadsWould) {
  struct Run {
    std::vector<Ticks> interrupts;
    std::vector<std::uint8_t> values;
    std::vector<Ticks> ends;
    std::vector<PortAccess> trace;
  };
  const auto run = [](bool by_poll, bool draw, bool shortcuts, bool traced) {
    TestHost host;
    const auto machine = testing::make_machine(host);
    Machine& pc = *machine;
    Run r;
    pc.cli();
    testing::install_timer_handler(pc, divisor_25khz, [&] {
      r.interrupts.push_back(pc.now());
      pc.in8(0x3DA);
      pc.out8(0x20, 0x20);
    });
    pc.set_shortcuts(shortcuts);
    pc.set_tracing(traced);
    pc.sti();
    for (const std::uint8_t want : {0x08, 0x00, 0x08, 0x08}) {
      if (draw) pc.read8(0xA000, 0);
      std::uint8_t value = 0;
      if (by_poll) {
        value = pc.poll(0x3DA, 0x08, want);
      } else {
        do value = pc.in8(0x3DA);
        while ((value & 0x08) != want);
      }
      r.values.push_back(value);
      r.ends.push_back(pc.now());
    }
    testing::LoopTrace trace;
    trace.add(pc.trace());
    r.trace = trace.accesses();
    return r;
  };
  const auto expect_same = [](const Run& r, const Run& every_read, bool traced) {
    EXPECT_GT(every_read.interrupts.size(), 500u);
    EXPECT_EQ(r.interrupts, every_read.interrupts);
    EXPECT_EQ(r.values, every_read.values);
    EXPECT_EQ(r.ends, every_read.ends);
    if (traced) {
      EXPECT_EQ(testing::first_difference(r.trace, every_read.trace), "");
    }
  };
  expect_same(run(true, false, false, true), run(false, false, false, true), true);
  for (const bool by_poll : {false, true})
    for (const bool traced : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (by_poll ? "poll" : "in8") << (traced ? ", traced" : ""));
      expect_same(run(by_poll, !by_poll, true, traced), run(by_poll, !by_poll, false, true), traced);
    }
}

// A limited poll counts every read a skip stands for: the DSP's answer, 100 us
// after the reset, is not there within 50 reads and is within 200, at the tick a
// loop of reads would see it.
TEST(Machine, ALimitedPollCountsTheReadsItSkips) {
  for (const std::uint32_t limit : {50u, 200u}) {
    std::vector<std::pair<std::uint8_t, Ticks>> ends;
    for (const bool shortcuts : {true, false}) {
      TestHost host;
      const auto machine = testing::make_machine(host);
      Machine& pc = *machine;
      pc.cli();
      pc.set_shortcuts(shortcuts);
      pc.out8(0x226, 1);
      pc.out8(0x226, 0);
      const Ticks start = pc.now();
      const std::uint8_t value = pc.poll(0x22A, 0xFF, 0xAA, limit);
      ends.emplace_back(value, pc.now() - start);
    }
    SCOPED_TRACE(::testing::Message() << "limit " << limit);
    EXPECT_EQ(ends[0], ends[1]);
    if (limit == 50) {
      EXPECT_EQ(ends[0], std::pair(std::uint8_t(0xFF), 50 * port_access_ticks));
    } else {
      EXPECT_EQ(ends[0].first, 0xAA);
    }
  }
}

// A word that the timer's handler counts up ends a poll of the keyboard port at
// the read that took the interrupt which made the count (its handler's return is
// the poll's end), with the shortcuts and without; Esc arriving at the port ends
// such a poll as soon as it is there.
TEST(Machine, AWatchedWordEndsAPollAtTheReadAfterTheInterruptThatChangedIt) {
  for (const bool shortcuts : {true, false}) {
    SCOPED_TRACE(shortcuts ? "with shortcuts" : "without");
    TestHost host;
    const auto machine = testing::make_machine(host);
    Machine& pc = *machine;
    const FarPointer count{0x2000, 0x0010};
    std::vector<Ticks> returns;
    const FarPointer timer = pc.add_routine([&] {
      pc.write16(count.segment, count.offset, std::uint16_t(pc.read16(count.segment, count.offset) + 1));
      pc.out8(0x20, 0x20);
      returns.push_back(pc.now());
    });
    pc.cli();
    pc.write16(0, 0x20, timer.offset);
    pc.write16(0, 0x22, timer.segment);
    pc.out8(0x21, 0xFE);  // IRQ 1 masked: a byte waits at the port
    pc.out8(0x43, 0x36);
    pc.out8(0x40, divisor_25khz & 0xFF);
    pc.out8(0x40, divisor_25khz >> 8);
    pc.set_shortcuts(shortcuts);
    pc.sti();

    EXPECT_EQ(pc.poll(0x60, 0xFF, scan_esc, {count, 0xFFFF, 3}), 0);
    ASSERT_EQ(returns.size(), 3u);
    EXPECT_EQ(pc.now(), returns.back());

    const Ticks arrival = pc.now() + ticks_per_second / 500;
    pc.press_key({scan_esc, 0x1B}, arrival);
    EXPECT_EQ(pc.poll(0x60, 0xFF, scan_esc, {count, 0x00FF, 0}), scan_esc);
    EXPECT_GE(pc.now(), arrival);
    EXPECT_LT(pc.now(), arrival + period_25khz);
    EXPECT_NE(pc.read16(count.segment, count.offset) & 0xFF, 0);
  }
}

TEST(Machine, PollingTheKeyboardPortJumpsToTheNextEvent) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.out8(0x21, 0xFE);  // as during the show: IRQ 1 masked, the port polled
  press_esc_at_frame(pc, 10);
  pc.set_tracing(true);
  EXPECT_EQ(pc.poll(0x60, 0xFF, scan_esc), scan_esc);
  EXPECT_GE(pc.now(), 10 * ticks_per_frame);
  EXPECT_LT(pc.now(), 10 * ticks_per_frame + 2 * port_access_ticks);
  EXPECT_LT(pc.trace().size(), 1000u) << "the poll skipped from event to event, its reads between unmade";
  pc.set_tracing(false);
  pc.advance_to(11 * ticks_per_frame);
  EXPECT_EQ(pc.in8(0x60), scan_esc | scan_break_bit);
}

TEST(Machine, AKeyArrivingDuringAPolledReadCostsThatReadNoMore) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.advance_to(ticks_per_frame);
  pc.out8(0x21, 0xFE);  // IRQ 1 masked: the byte waits at the port
  const Ticks before = pc.now();
  // It enters the port during the eleventh read's access.
  pc.press_key({scan_esc, 0x1B}, before + 10 * port_access_ticks + port_access_ticks / 2);
  EXPECT_EQ(pc.poll(0x60, 0xFF, scan_esc), scan_esc);
  EXPECT_EQ(pc.now() - before, 11 * port_access_ticks) << "the new byte ended the skip";
}

TEST(Machine, KeyTappedWhileNobodyReadsWaitsInTheController) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.out8(0x21, 0xFE);  // IRQ 1 masked, as during the show
  press_esc_at_frame(pc, 2);
  pc.advance_to(20 * ticks_per_frame);  // make and break both sent meanwhile
  EXPECT_EQ(pc.in8(0x60), scan_esc) << "the make code waits to be read";
  const Ticks read_at = pc.now();
  EXPECT_EQ(pc.poll(0x60, 0xFF, scan_esc | scan_break_bit), scan_esc | scan_break_bit) << "polling waits for the break";
  // The break crosses the wire in about a millisecond after the read, and the
  // polling sees it as soon as it is there.
  constexpr Ticks ms = ticks_per_second / 1000;
  EXPECT_GE(pc.now() - read_at, ms * 3 / 4);
  EXPECT_LE(pc.now() - read_at, ms * 3 / 2);
  EXPECT_LE(pc.now(), read_at + Keyboard::byte_transfer_ticks + 2 * port_access_ticks);
  EXPECT_EQ(pc.bios.queued_keys(), 0u);
}

TEST(Machine, AByteThePollingTookIsNotTakenAgainOnceIrq1IsUnmasked) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.out8(0x21, 0xFE);
  pc.press_key({scan_esc, 0x1B}, pc.now());
  while (pc.in8(0x60) != scan_esc) {
  }
  pc.out8(0x21, 0x00);  // the show's way out unmasks every line
  pc.in8(0x21);
  EXPECT_EQ(pc.bios.queued_keys(), 0u) << "the read lowered IRQ 1 before it was taken";
}

TEST(Machine, Irq1RunsTheBiosKeyboardHandlerWhichQueuesMakesForInt16) {
  TestHost host;  // no keys of its own: int 16h must answer from the BIOS queue
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.set_tracing(true);
  pc.press_key({0x1C, '\r'}, pc.now());
  pc.release_key({0x1C, '\r'}, pc.now());
  pc.advance_to(pc.now() + 3 * Keyboard::byte_transfer_ticks);
  // The handler reads each byte through the port and ends its interrupt.
  ASSERT_EQ(pc.trace().size(), 4u);
  const std::vector<PortAccess>& t = pc.trace();
  EXPECT_EQ(t[0], (PortAccess{t[0].time, 0x60, 0x1C, false, true}));
  EXPECT_EQ(t[1], (PortAccess{t[0].time + port_access_ticks, 0x20, 0x20, true, true}));
  EXPECT_EQ(t[2], (PortAccess{t[2].time, 0x60, 0x1C | scan_break_bit, false, true}));
  EXPECT_EQ(t[3], (PortAccess{t[2].time + port_access_ticks, 0x20, 0x20, true, true}));
  EXPECT_EQ(pc.pic.in_service(), 0);
  EXPECT_EQ(pc.bios.queued_keys(), 1u) << "the make, not the break";
  Registers r{.ax = 0x0000};
  pc.int16(r);
  EXPECT_EQ(r.ax, 0x1C00 | '\r');
  EXPECT_EQ(pc.in8(0x60), 0x1C | scan_break_bit);
}

TEST(Machine, TraceRecordsPortAccessesWithTheirTime) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.cli();
  pc.set_tracing(true);
  pc.out8(0x21, 0xFE);
  const std::uint8_t mask = pc.in8(0x21);
  ASSERT_EQ(pc.trace().size(), 2u);
  EXPECT_EQ(pc.trace()[0], (PortAccess{pc.trace()[0].time, 0x21, 0xFE, true}));
  EXPECT_EQ(pc.trace()[1].value, mask);
  EXPECT_EQ(pc.trace()[1].time - pc.trace()[0].time, port_access_ticks);
}

TEST(Machine, TraceRecordsServiceCallsInOrderAndMarksInterruptAccesses) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.set_tracing(true);
  pc.out8(0x21, 0xFE);
  Registers cursor{.ax = 0x0300};
  pc.int10(cursor);
  pc.advance_to(pc.now() + ticks_per_second / 10);  // the BIOS tick handler runs
  Registers terminate{.ax = 0x4C03};
  EXPECT_THROW(pc.int21(terminate), ProgramTerminated);

  const std::vector<ServiceCall>& calls = pc.service_trace();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].number, 0x10);
  EXPECT_EQ(calls[0].port_accesses_before, 1u);
  EXPECT_EQ(calls[0].given.cx, 0);
  EXPECT_EQ(calls[0].returned.cx, cursor.cx);
  EXPECT_EQ(calls[1].number, 0x21);
  EXPECT_EQ(calls[1].given.ax, 0x4C03) << "recorded though it does not return";
  EXPECT_EQ(calls[1].port_accesses_before, pc.trace().size());

  ASSERT_GE(pc.trace().size(), 2u);
  EXPECT_FALSE(pc.trace()[0].in_interrupt);
  EXPECT_EQ(pc.trace()[1], (PortAccess{pc.trace()[1].time, 0x20, 0x20, true, true})) << "the tick's end of interrupt";

  pc.set_tracing(true);
  EXPECT_TRUE(pc.trace().empty());
  EXPECT_TRUE(pc.service_trace().empty());
}

TEST(Machine, RunStoppedIsThrownInTheForegroundOnly) {
  TestHost host;
  const auto machine = testing::make_machine(host);
  Machine& pc = *machine;
  pc.request_stop(130, "interrupted");
  try {
    pc.in8(0x21);
    FAIL() << "expected RunStopped";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 130);
  }
  EXPECT_NO_THROW(pc.in8(0x21)) << "asked once, thrown once";
}

}  // namespace
}  // namespace dravel
