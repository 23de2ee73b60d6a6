#include "platform/machine.hpp"

#include <algorithm>
#include <utility>

#include "platform/scan_codes.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t first_control_block = 0x0100;  // DOS and its buffers lie below
constexpr Ticks retrace_start_line = 412;
constexpr int keyboard_irq = 1;
constexpr std::uint16_t keyboard_data_port = 0x60;

}  // namespace

Machine::Machine(MachineConfig config, Host& host) : config_(std::move(config)), host_(host) {
  config_.memory_kib = std::clamp<std::uint16_t>(config_.memory_kib, 128, 640);
  map_ports();
  power_on();
}

void Machine::power_on() {
  now_ = 0;
  interrupts_enabled_ = true;
  pic.reset();
  pit.reset();
  speaker.reset();
  keyboard.reset();
  vga.reset();
  lpt1.reset();
  lpt2.reset();
  sound_blaster.reset();
  audio.reset();
  dos.reset(config_.data_directory, first_control_block, top_of_memory());
  bios.reset();
  scheduler_.reset();
  scheduler_.arm(Event::timer_irq, pit.channel0_period());
  scheduler_.arm(Event::retrace_start, retrace_start_line * ticks_per_line);
}

// ---- Time, events and interrupts -----------------------------------------------

inline void Machine::step(Ticks cost) {
  now_ += cost;
  if (now_ >= scheduler_.earliest()) run_due_events();
  if (interrupts_enabled_ && pic.deliverable() >= 0) deliver_interrupts();
  honour_power_off();
}

void Machine::advance_to(Ticks t) {
  // The CPU idles (hlt): events run and interrupts are taken as they come.
  last_read_port_ = -1;
  while (now_ < t) {
    now_ = std::min(t, std::max(now_, scheduler_.earliest()));
    run_due_events();
    deliver_interrupts();
  }
}

void Machine::run_due_events() {
  for (auto due = scheduler_.take_due(now_); due.event != Event::count; due = scheduler_.take_due(now_)) {
    switch (due.event) {
      case Event::timer_irq:
        pic.raise(0);
        scheduler_.arm(Event::timer_irq, due.at + pit.channel0_period());
        break;
      case Event::retrace_start: {
        const std::uint64_t frame = due.at / ticks_per_frame;
        const bool wanted = host_.wants_frame(frame);
        vga.start_retrace(wanted ? &frame_ : nullptr);
        if (wanted) host_.present_frame(frame, frame_);
        scheduler_.arm(Event::retrace_start, due.at + ticks_per_frame);
        host_.retrace(frame, *this);
        break;
      }
      case Event::key:
        // The next byte can follow only once this one has been read from the port.
        keyboard.arrive();
        port_changed(keyboard_data_port);
        pic.raise(keyboard_irq);
        break;
      case Event::count: break;
    }
  }
}

void Machine::deliver_interrupts() {
  while (interrupts_enabled_ && interrupt_depth_ == 0) {
    const int irq = pic.deliverable();
    if (irq < 0) return;
    run_interrupt(irq);
  }
}

void Machine::run_interrupt(int irq) {
  pic.acknowledge(irq);
  const auto vector_offset = std::uint16_t(4 * (8 + irq));
  const FarPointer handler{memory.read16({0, std::uint16_t(vector_offset + 2)}), memory.read16({0, vector_offset})};
  const Routine* routine = routine_at(handler);
  if (!routine) return;  // a vector to nowhere: the line stays in service

  // The handler runs with interrupts disabled until its iret restores the flag.
  struct Entered {
    Machine& pc;
    // Neither side of the switch polls across it: the handler's first read and
    // the foreground's next one each cost their time.
    explicit Entered(Machine& m) : pc(m) {
      pc.interrupts_enabled_ = false;
      ++pc.interrupt_depth_;
      pc.last_read_port_ = -1;
    }
    ~Entered() {
      --pc.interrupt_depth_;
      pc.interrupts_enabled_ = true;
      pc.last_read_port_ = -1;
    }
  } entered{*this};
  (*routine)();
}

void Machine::sti() { interrupts_enabled_ = true; }

FarPointer Machine::add_routine(Routine routine) {
  const FarPointer address{first_routine.segment,
                           std::uint16_t(first_routine.offset + routines_.size() * routine_spacing)};
  routines_.push_back(std::move(routine));
  return address;
}

const Machine::Routine* Machine::routine_at(FarPointer address) const {
  if (address.segment != first_routine.segment || address.offset < first_routine.offset) return nullptr;
  const std::size_t distance = address.offset - first_routine.offset;
  if (distance % routine_spacing || distance / routine_spacing >= routines_.size()) return nullptr;
  return &routines_[distance / routine_spacing];
}

void Machine::power_off(int status, std::string reason) {
  power_off_requested_ = true;
  power_off_ = {status, std::move(reason)};
}

void Machine::throw_power_off() {
  power_off_requested_ = false;
  throw power_off_;
}

// ---- Keys ------------------------------------------------------------------------

void Machine::press_key(KeyStroke key) {
  keyboard.send(now_, key);
  scheduler_.arm(Event::key, keyboard.next_arrival());
}

void Machine::release_key(KeyStroke key) {
  keyboard.send(now_, {std::uint8_t(key.scan_code | scan_break_bit), 0});
  scheduler_.arm(Event::key, keyboard.next_arrival());
}

void Machine::schedule_esc(std::uint64_t frame) {
  keyboard.send(frame * ticks_per_frame, {scan_esc, 0x1B});
  keyboard.send((frame + 1) * ticks_per_frame, {scan_esc | scan_break_bit, 0});
  scheduler_.arm(Event::key, keyboard.next_arrival());
}

// ---- Ports -------------------------------------------------------------------------

std::uint8_t Machine::in8(std::uint16_t port) {
  const bool polling = last_read_port_ == port;
  step(port_access_ticks);
  if (polling && last_read_port_ == port && now_ < last_read_stable_until_) {
    // The same port again with nothing in between, and the last read promised
    // its value until later: a polling loop. Jump to when the value can change,
    // or to the next event if that is sooner.
    const Ticks target = std::min(last_read_stable_until_, scheduler_.earliest());
    if (target > now_ && target != never) step(target - now_);
  }
  const std::uint8_t value = read_port(port);
  if (tracing_) trace_.push_back({now_, port, value, false, in_interrupt()});
  last_read_port_ = port;
  last_read_stable_until_ = port_stable_until(port);
  return value;
}

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  step(port_access_ticks);
  write_port(port, value);
  if (tracing_) trace_.push_back({now_, port, value, true, in_interrupt()});
  last_read_port_ = -1;
}

void Machine::out16(std::uint16_t port, std::uint16_t value) {
  step(port_access_ticks);
  write_port(port, std::uint8_t(value));
  write_port(std::uint16_t(port + 1), std::uint8_t(value >> 8));
  if (tracing_) {
    trace_.push_back({now_, port, std::uint8_t(value), true, in_interrupt()});
    trace_.push_back({now_, std::uint16_t(port + 1), std::uint8_t(value >> 8), true, in_interrupt()});
  }
  last_read_port_ = -1;
}

// Which chip answers each port, decided once from the configuration: the fixed
// system ports win over the VGA's, which win over the printer ports and the card.
void Machine::map_ports() {
  port_owner_.fill(PortOwner::none);
  const auto map = [this](std::uint32_t first, std::uint32_t count, PortOwner owner) {
    for (std::uint32_t port = first; port < first + count && port <= 0xFFFF; ++port) port_owner_[port] = owner;
  };
  if (const std::uint16_t sb = config_.sound_blaster_base) map(sb, 0x10, PortOwner::sound_blaster);
  if (config_.lpt2_port) map(config_.lpt2_port, 1, PortOwner::lpt2);
  if (config_.lpt1_port) map(config_.lpt1_port, 1, PortOwner::lpt1);
  map(0x3C0, 0x20, PortOwner::vga);
  map(0x20, 2, PortOwner::pic);
  map(0x40, 4, PortOwner::pit);
  map(0x60, 1, PortOwner::keyboard);
  map(0x61, 1, PortOwner::speaker);
}

std::uint8_t Machine::read_port(std::uint16_t port) {
  switch (port_owner_[port]) {
    case PortOwner::pic: return pic.read(port);
    case PortOwner::pit: return pit.read(port);
    case PortOwner::keyboard: {
      const std::uint8_t scan_code = keyboard.read(now_);
      pic.lower(keyboard_irq);
      scheduler_.arm(Event::key, keyboard.next_arrival());
      return scan_code;
    }
    case PortOwner::speaker: return speaker.read_port61(now_);
    case PortOwner::vga: return vga.read_port(port, now_);
    case PortOwner::lpt1: return lpt1.read();
    case PortOwner::lpt2: return lpt2.read();
    case PortOwner::sound_blaster:
      return sound_blaster.read(std::uint16_t(port - config_.sound_blaster_base), now_);
    case PortOwner::none: break;
  }
  return 0xFF;  // nothing drives the bus
}

void Machine::write_port(std::uint16_t port, std::uint8_t value) {
  switch (port_owner_[port]) {
    case PortOwner::pic: pic.write(port, value); return;
    case PortOwner::pit:
      if (pit.write(port, value, now_)) scheduler_.arm(Event::timer_irq, now_ + pit.channel0_period());
      return;
    case PortOwner::speaker: speaker.write_port61(value, now_); return;
    case PortOwner::vga: vga.write_port(port, value, now_); return;
    case PortOwner::lpt1: lpt1.write(value, now_); return;
    case PortOwner::lpt2: lpt2.write(value, now_); return;
    case PortOwner::sound_blaster:
      sound_blaster.write(std::uint16_t(port - config_.sound_blaster_base), value, now_);
      return;
    case PortOwner::keyboard:
    case PortOwner::none: return;
  }
}

// An event changed what `port` reads, so a promise its last read made is void.
void Machine::port_changed(std::uint16_t port) {
  if (last_read_port_ == port) last_read_port_ = -1;
}

Ticks Machine::port_stable_until(std::uint16_t port) const {
  switch (port_owner_[port]) {
    case PortOwner::keyboard: return never;  // changes only when a key arrives, which ends the promise
    case PortOwner::vga: return vga.stable_until(port, now_);
    case PortOwner::sound_blaster:
      return sound_blaster.stable_until(std::uint16_t(port - config_.sound_blaster_base), now_);
    default: return now_;  // no promise: every read costs its time
  }
}

// ---- Memory ------------------------------------------------------------------------

namespace {
constexpr std::uint32_t window_start = 0xA0000;
constexpr std::uint32_t window_end = 0xB0000;
bool in_window(std::uint32_t linear) { return linear >= window_start && linear < window_end; }
}  // namespace

std::uint8_t Machine::read8(std::uint16_t segment, std::uint16_t offset) {
  const FarPointer p{segment, offset};
  if (!in_window(p.linear())) return memory.read8(p);
  step(display_access_ticks);
  last_read_port_ = -1;
  return vga.read_window(std::uint16_t(p.linear() - window_start));
}

void Machine::write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  const FarPointer p{segment, offset};
  if (!in_window(p.linear())) return memory.write8(p, value);
  step(display_access_ticks);
  last_read_port_ = -1;
  vga.write_window(std::uint16_t(p.linear() - window_start), value);
}

std::uint16_t Machine::read16(std::uint16_t segment, std::uint16_t offset) {
  const FarPointer p{segment, offset};
  if (!in_window(p.linear())) return memory.read16(p);
  step(display_access_ticks);
  last_read_port_ = -1;
  const auto window = std::uint16_t(p.linear() - window_start);
  return std::uint16_t(vga.read_window(window) | vga.read_window(std::uint16_t(window + 1)) << 8);
}

void Machine::write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  const FarPointer p{segment, offset};
  if (!in_window(p.linear())) return memory.write16(p, value);
  step(display_access_ticks);
  last_read_port_ = -1;
  const auto window = std::uint16_t(p.linear() - window_start);
  vga.write_window(window, std::uint8_t(value));
  vga.write_window(std::uint16_t(window + 1), std::uint8_t(value >> 8));
}

// ---- Services ------------------------------------------------------------------------

template <typename Service>
void Machine::call_service(std::uint8_t number, Registers& r, Service service) {
  step(service_call_ticks);
  last_read_port_ = -1;
  if (!tracing_) return service();
  const Registers given = r;
  const Ticks began = now_;
  const auto record = [&] { service_trace_.push_back({trace_.size(), number, given, r, began, now_}); };
  try {
    service();
  } catch (...) {
    record();
    throw;
  }
  record();
}

void Machine::int10(Registers& r) {
  call_service(0x10, r, [&] { bios.video(r); });
}

void Machine::int16(Registers& r) {
  call_service(0x16, r, [&] { bios.keyboard(r); });
}

void Machine::int21(Registers& r) {
  call_service(0x21, r, [&] { dos.call(r); });
}

}  // namespace dravel
