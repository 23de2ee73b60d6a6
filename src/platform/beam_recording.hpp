#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/virtual_time.hpp"

namespace dravel {

// What the machine keeps, while a front end watches the beam, of where the program
// met the hardware: every port access made, every interrupt taken and every wait of
// a loop primitive, each at its tick. A wait is kept as one span, from its first
// read to the read that ended it, however many reads it made and whether the
// machine made them one by one or skipped through them; its reads are not among
// the accesses. The reader takes what it needs and forgets the rest.
//
// A recording started while the machine followed the waits (and nothing else) is
// whole at once. One switched on while the program may be inside a wait it has not
// seen begin keeps nothing until it knows no such wait is under way: the
// foreground's ends before the foreground's next write or wait, a handler's before
// the next interrupt. From then on (`since`) it is whole.
struct BeamRecording {
  struct Access {
    Ticks time;
    std::uint16_t port;
    std::uint8_t value;
    bool write;
    bool in_interrupt;
  };
  struct Interrupt {
    Ticks time;
    std::uint8_t irq;
  };
  struct Wait {
    Ticks first_read = never;  // never until the wait has made its first read
    Ticks last_read = 0;       // the read that ended it
    std::uint64_t reads = 0;
    std::uint16_t port = 0;
    std::uint8_t mask = 0, want = 0;
    bool in_interrupt = false;
  };

  Ticks since = never;  // whole from then on
  std::vector<Access> accesses;
  std::vector<Interrupt> interrupts;
  std::vector<Wait> waits;  // in the order they ended
  // The waits under way: the foreground's, and an interrupt handler's inside it.
  struct OpenWait {
    bool open = false;
    Wait wait;
  };
  std::array<OpenWait, 2> open{};
  // Whether a wait the recording has not seen begin may be under way, by depth.
  std::array<bool, 2> unsure{};

  // Following the waits alone from `now`; at power-on nothing is under way.
  void follow_waits(Ticks now) {
    open = {};
    unsure = {now > 0, now > 0};
    since = never;
  }
  // Recording from `now`, inside a handler or not: whole at once where the waits
  // were followed, each under way known to have begun by then.
  void start(Ticks now, bool in_interrupt, bool waits_followed) {
    accesses.clear();
    interrupts.clear();
    waits.clear();
    if (waits_followed) {
      for (OpenWait& under_way : open)
        if (under_way.open && under_way.wait.first_read == never) under_way.wait.first_read = now;
    } else {
      open = {};
      unsure = {now > 0, in_interrupt};
    }
    since = unsure[0] || unsure[1] ? never : now;
  }
  bool whole() const { return since != never; }

  // A port access; a read of the port that a wait at the same depth polls is one of
  // its reads, the first of which starts its span.
  void access(Ticks time, std::uint16_t port, std::uint8_t value, bool write, bool in_interrupt) {
    if (write) settle(in_interrupt, time);
    OpenWait& under_way = open[in_interrupt];
    if (under_way.open && !write && port == under_way.wait.port) {
      if (under_way.wait.first_read == never) under_way.wait.first_read = time;
      return;
    }
    if (whole()) accesses.push_back({time, port, value, write, in_interrupt});
  }
  void interrupt(Ticks time, std::uint8_t irq) {
    settle(true, time);
    if (whole()) interrupts.push_back({time, irq});
  }
  // A wait the recording sees begin is known, whole or not yet.
  void begin_wait(Ticks now, std::uint16_t port, std::uint8_t mask, std::uint8_t want, bool in_interrupt) {
    settle(in_interrupt, now);
    open[in_interrupt] = {true, {never, 0, 0, port, mask, want, in_interrupt}};
  }
  // `recorded`: not only followed.
  void end_wait(Ticks now, std::uint64_t reads, bool in_interrupt, bool recorded) {
    OpenWait& under_way = open[in_interrupt];
    if (!under_way.open) return;
    under_way.open = false;
    under_way.wait.last_read = now;
    under_way.wait.reads = reads;
    if (recorded && whole()) waits.push_back(under_way.wait);
  }
  // The program left the foreground's wait without its end (the run stopped).
  void abandon_foreground_wait() { open[0].open = false; }

  // What a reader no longer needs: the accesses and interrupts before `t`, and the
  // waits that ended before it.
  void forget_before(Ticks t) {
    const auto before = [t](const auto& entry) { return entry.time < t; };
    accesses.erase(accesses.begin(), std::partition_point(accesses.begin(), accesses.end(), before));
    interrupts.erase(interrupts.begin(), std::partition_point(interrupts.begin(), interrupts.end(), before));
    waits.erase(waits.begin(),
                std::partition_point(waits.begin(), waits.end(), [t](const Wait& wait) { return wait.last_read < t; }));
  }

 private:
  // No wait unseen can be under way at `depth` any more; whole once at neither.
  void settle(bool depth, Ticks now) {
    if (whole()) return;
    unsure[depth] = false;
    if (!unsure[0] && !unsure[1]) since = now;
  }
};

}  // namespace dravel
