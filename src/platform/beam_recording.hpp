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

  Ticks since = 0;  // recorded from then on
  std::vector<Access> accesses;
  std::vector<Interrupt> interrupts;
  std::vector<Wait> waits;  // in the order they ended
  // The waits under way, followed whether recorded or not (so that a recording
  // started inside one knows its reads): the foreground's, and an interrupt
  // handler's inside it.
  struct OpenWait {
    bool open = false;
    Wait wait;
  };
  std::array<OpenWait, 2> open{};

  // From `now` on; a wait under way began at the latest then.
  void start(Ticks now) {
    since = now;
    accesses.clear();
    interrupts.clear();
    waits.clear();
    for (OpenWait& under_way : open)
      if (under_way.open && under_way.wait.first_read == never) under_way.wait.first_read = now;
  }

  // A port access recorded; a read of the port that a wait at the same depth polls
  // is one of its reads, the first of which starts its span.
  void access(Ticks time, std::uint16_t port, std::uint8_t value, bool write, bool in_interrupt) {
    OpenWait& under_way = open[in_interrupt];
    if (under_way.open && !write && port == under_way.wait.port) {
      if (under_way.wait.first_read == never) under_way.wait.first_read = time;
      return;
    }
    accesses.push_back({time, port, value, write, in_interrupt});
  }
  void begin_wait(std::uint16_t port, std::uint8_t mask, std::uint8_t want, bool in_interrupt) {
    open[in_interrupt] = {true, {never, 0, 0, port, mask, want, in_interrupt}};
  }
  // The wait's last read was at `now`; `recorded`: it joins the waits.
  void end_wait(Ticks now, std::uint64_t reads, bool in_interrupt, bool recorded) {
    OpenWait& under_way = open[in_interrupt];
    under_way.open = false;
    if (!recorded) return;
    under_way.wait.last_read = now;
    under_way.wait.reads = reads;
    waits.push_back(under_way.wait);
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
};

}  // namespace dravel
