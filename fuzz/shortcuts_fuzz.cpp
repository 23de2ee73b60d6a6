// A program for the bus made of the input's bytes (port reads and polls, a loop of
// reads, port writes, display memory, copies to the window, keys, idle time, the
// interrupt flag, and polls that also watch a word the handler counts up), with a
// timer interrupt whose handler polls the DSP as the player's does, run on a
// machine with its shortcuts and on one without: every value read, every tick,
// every port access and the tick of each of the host's calls at the program's
// waits (asked for at every retrace) must be the same on both. The operations
// follow each other with nothing in between, so reads of one port come back to
// back, as in any loop of in8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "loop_trace.hpp"
#include "platform/machine.hpp"
#include "test_host.hpp"
#include "timer_handler.hpp"

namespace {

using namespace dravel;

constexpr std::array<std::uint16_t, 8> read_ports = {0x3DA, 0x60, 0x22C, 0x22A, 0x22E, 0x61, 0x21, 0x379};
// Not the timer's channel 0: a period shorter than its handler would keep the CPU
// in interrupts for good, on the PC as here.
constexpr std::array<std::uint16_t, 8> write_ports = {0x20, 0x21, 0x42, 0x3C8, 0x226, 0x22C, 0x378, 0x61};

// The input's bytes, one at a time; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool left() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Run {
  std::vector<std::uint64_t> seen;  // each value read, each tick after an operation, each host call's tick
  testing::LoopTrace ports;
};

// The host asks to be called at the program's next wait at every retrace, as the
// page's does.
class IdleHost : public testing::TestHost {
 public:
  explicit IdleHost(Run& run) : run_(run) {
    on_retrace = [](std::uint64_t, Machine& pc) { pc.call_host_when_idle(); };
  }
  void idle(Machine& pc) override { run_.seen.push_back(pc.now()); }

 private:
  Run& run_;
};

constexpr FarPointer count{0x2000, 0x8000};  // counted up by the handler

Run run(const std::uint8_t* data, std::size_t size, bool shortcuts) {
  Run r;
  IdleHost host(r);
  Machine pc(MachineConfig{}, host);
  pc.set_shortcuts(shortcuts);
  pc.set_tracing(true);
  pc.cli();
  pc.out8(0x21, 0xFC);  // the timer and the keyboard
  Bytes in(data, size);
  const auto divisor = std::uint16_t(in.next() | 0x20);  // 32 to 255: 37 kHz and slower
  testing::install_timer_handler(pc, divisor, [&pc] {
    pc.poll(0x22C, 0x80, 0, 1000);
    pc.out8(0x22C, 0x10);
    pc.out8(0x20, 0x20);
    pc.write16(count.segment, count.offset, std::uint16_t(pc.read16(count.segment, count.offset) + 1));
  });
  pc.sti();
  for (int op = 0; in.left() && op < 400; ++op) {
    const std::uint8_t code = in.next();
    const std::uint8_t a = in.next(), b = in.next();
    switch (code % 10) {
      case 0: r.seen.push_back(pc.in8(read_ports[a % 8])); break;
      case 1: {  // a loop of in8 on input status 1 until the bits it looks at change
        const std::uint8_t mask = (a & 1) ? 0x01 : 0x08;
        const std::uint8_t first = pc.in8(0x3DA) & mask;
        std::uint8_t value;
        do value = pc.in8(0x3DA);
        while ((value & mask) == first);
        r.seen.push_back(value);
        break;
      }
      case 2: r.seen.push_back(pc.poll(read_ports[a % 8], b, std::uint8_t(b & in.next()), 1 + in.next() * 4u)); break;
      case 3:
        if (a & 0x80) {  // a poll that also watches the handler's count, `b` counts on
          const std::uint16_t mask = (a & 1) ? 0xFFFF : 0x00FF;
          const Bus::WordWatch watch{count, mask,
                                     std::uint16_t((pc.read16(count.segment, count.offset) + b % 16) & mask)};
          if (pc.interrupts_enabled()) {
            // The status port ends it within a frame where the handler does not.
            const std::uint8_t bits = (a & 2) ? 0x01 : 0x08;
            r.seen.push_back(pc.poll(0x3DA, bits, (a & 4) ? bits : 0, watch));
          } else {
            // No handler runs: the key ends it, once the keys before it are read.
            pc.press_key({0x01, 0x1B}, pc.now() + b * ticks_per_microsecond * 7);
            r.seen.push_back(pc.poll(0x60, 0xFF, 0x01, watch));
          }
        } else {
          r.seen.push_back(pc.poll(0x3DA, 0x08, a & 0x08));
        }
        break;
      case 4: pc.out8(write_ports[a % 8], b); break;
      case 5: pc.write8(0xA000, std::uint16_t(a << 8 | b), in.next()); break;
      case 6: pc.copy_words({0xA000, std::uint16_t(a << 8)}, {0x2000, 0}, 1u + b * 8u); break;
      case 7: pc.press_key({std::uint8_t(a & 0x7F), 0}, pc.now() + b * ticks_per_microsecond * 7); break;
      case 8: pc.advance_to(pc.now() + (a << 8 | b) * ticks_per_microsecond / 16); break;
      case 9: (a & 1) ? pc.sti() : pc.cli(); break;
    }
    r.seen.push_back(pc.now());
    r.ports.add(pc.trace());
    pc.set_tracing(true);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const Run with = run(data, size, true);
    const Run without = run(data, size, false);
    if (with.seen != without.seen ||
        !testing::first_difference(with.ports.accesses(), without.ports.accesses()).empty())
      std::abort();
  } catch (const RunStopped&) {
    // An interrupt's handler cannot stop the run; nothing here asks to.
    std::abort();
  }
  return 0;
}
