#pragma once

#include <array>
#include <cstdint>

#include "platform/conventional_memory.hpp"
#include "platform/far_pointer.hpp"
#include "platform/registers.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// The PC as the system's code reaches it: I/O ports, memory through
// segment:offset, the CPU's interrupt flag, interrupt handlers and the BIOS and
// DOS services. Each port, display memory and service access costs virtual time
// and is a point where a due interrupt is taken.
//
// `in8` is always one read. Only a loop that says what ends it (`poll` and its
// kin below) stands for many reads: the machine may then pass at once over the
// reads that could see no change, up to the first that could see one or take an
// event (the idle skip). Every other access, and every read of a loop, is made as
// the PC makes it, so no program, whatever it does between its reads, can tell
// the shortcuts are there. A wait of the system's own belongs in one of these
// loops, never in a loop of in8.
//
// The Machine is the only Bus. The bus keeps the CPU's side of an access: the
// clock, when the machine must next look at its events and interrupt lines, and
// which chip answers each port. So a port access is inline where the system's code
// makes it, and reaches the machine only when an event is due. Tracing is a choice
// of tables: the traced entries answer as the chip does, then record the access.
class Bus {
 public:
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // I/O ports. A 16-bit write sends the low byte to `port` and the high byte to
  // `port` + 1, as the ISA bus does.
  std::uint8_t in8(std::uint16_t port) {
    step(port_access_ticks);
    Ticks stable_until;
    return read_chip(port, stable_until);
  }
  void out8(std::uint16_t port, std::uint8_t value) {
    step(port_access_ticks);
    port_writes_[port_device_[port]](*this, port, value);
  }
  void out16(std::uint16_t port, std::uint16_t value) {
    step(port_access_ticks);
    const auto high_port = std::uint16_t(port + 1);
    port_writes_[port_device_[port]](*this, port, std::uint8_t(value));
    port_writes_[port_device_[high_port]](*this, high_port, std::uint8_t(value >> 8));
  }

  // The loops. Each read of one costs its time and is an interrupt point, as a read
  // of in8 in a loop of the same reads would be; the skip counts the reads it
  // passes against a limit. Host::idle comes at a read of a loop in the
  // foreground, after its events.
  //
  // Reads `port` until (value & mask) == want, or `limit` times when that is not 0;
  // the last value read.
  std::uint8_t poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, std::uint32_t limit = 0);
  // A word of conventional memory that an interrupt handler changes, looked at
  // after each read of a poll (free of cost, as work on the program's own data
  // is): the poll also ends at the read after which (word & mask) == want.
  struct WordWatch {
    FarPointer word;
    std::uint16_t mask;
    std::uint16_t want;
  };
  // Reads `port` until (value & mask) == want or the watched word shows its value;
  // the last value read.
  std::uint8_t poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, WordWatch until);

  // Memory through segment:offset. The 64 KiB from A000:0000 is the display window
  // (display access cost); everything else is conventional memory, free of cost
  // and not an interrupt point.
  std::uint8_t read8(std::uint16_t segment, std::uint16_t offset) {
    const FarPointer p{segment, offset};
    return in_display_window(p) ? display_window_read8(segment, offset) : memory.read8(p);
  }
  void write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    const FarPointer p{segment, offset};
    if (in_display_window(p)) return display_window_write8(segment, offset, value);
    memory.write8(p, value);
  }
  std::uint16_t read16(std::uint16_t segment, std::uint16_t offset) {
    const FarPointer p{segment, offset};
    return in_display_window(p) ? display_window_read16(segment, offset) : memory.read16(p);
  }
  void write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    const FarPointer p{segment, offset};
    if (in_display_window(p)) return display_window_write16(segment, offset, value);
    memory.write16(p, value);
  }

  // `words` moves of a word from `from` to `to`, each offset advancing by 2 and
  // wrapping in its segment, as rep movsw makes them: each the read16 and write16
  // it stands for, at the same costs and interrupt points.
  void copy_words(FarPointer to, FarPointer from, std::uint32_t words);

  // The CPU's interrupt flag.
  void cli();
  void sti();

  // Software interrupts: the BIOS video and keyboard services and DOS.
  void int10(Registers& r);
  void int16(Registers& r);
  void int21(Registers& r);

  // The code of an interrupt handler: run with the bus and the data it was added
  // with, whenever an interrupt vector that holds its far address is taken.
  using Handler = void (*)(Bus& pc, void* data);
  FarPointer add_routine(Handler handler, void* data);

  // The segment of the program's own memory block, as DOS loaded it.
  std::uint16_t program_segment() const;

  // The first MiB as plain bytes, for the program's fixed data areas and its
  // blocks; the display window is reached through read8 and its kin only.
  ConventionalMemory memory;

 protected:
  // A chip's answer to a read of `port`, with until when a read keeps that value
  // (now: no promise); a chip's take of a write.
  using PortRead = std::uint8_t (*)(Bus&, std::uint16_t port, Ticks& stable_until);
  using PortWrite = void (*)(Bus&, std::uint16_t port, std::uint8_t value);

  Bus(const PortRead* port_reads, const PortWrite* port_writes) : port_reads_(port_reads), port_writes_(port_writes) {}
  ~Bus() = default;

  // The chip's answer to a read of `port`, through the table of reads, with until
  // when a read keeps that value.
  std::uint8_t read_chip(std::uint16_t port, Ticks& stable_until) {
    return port_reads_[port_device_[port]](*this, port, stable_until);
  }

  // An access's time passes; when attention_at_ has come, the machine runs its due
  // events and takes a due interrupt.
  void step(Ticks cost) {
    now_ += cost;
    if (now_ >= attention_at_) attend();
  }

  Ticks now_ = 0;
  // The next event's time, or 0 while an interrupt or a stop request waits to be
  // taken: one comparison at each access.
  Ticks attention_at_ = 0;
  // Each port's chip: its place in the tables of reads and writes, the plain ones
  // or the traced.
  std::array<std::uint8_t, 0x10000> port_device_{};
  const PortRead* port_reads_;
  const PortWrite* port_writes_;

  // The machine's side, out of line: the events and interrupts.
  [[gnu::noinline]] void attend();

 private:
  // Conventional memory is reached here; the display window's accesses go to the machine.
  static bool in_display_window(FarPointer p) { return p.linear() - 0xA0000u < 0x10000u; }
  std::uint8_t display_window_read8(std::uint16_t segment, std::uint16_t offset);
  void display_window_write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
  std::uint16_t display_window_read16(std::uint16_t segment, std::uint16_t offset);
  void display_window_write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
};

}  // namespace dravel
