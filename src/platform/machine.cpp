#include "platform/machine.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/scan_codes.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t first_control_block = 0x0100;  // DOS and its buffers lie below
// The interrupt lines the chips are wired to.
constexpr int timer_irq = 0;
constexpr int keyboard_irq = 1;

// A chip on the bus: the ports it answers in this configuration, what a read, a
// write and a poll of one of them do, and its power-on reset.
template <typename Ports, typename Read, typename Write, typename StableUntil, typename Reset>
struct BusDevice {
  Ports ports;               // (const MachineConfig&) -> PortRange
  Read read;                 // (Machine&, port) -> value
  Write write;               // (Machine&, port, value)
  StableUntil stable_until;  // (const Machine&, port) -> until when a read keeps its value; now: no promise
  Reset reset;               // (Machine&)
};
template <typename... Handlers>
BusDevice(Handlers...) -> BusDevice<Handlers...>;

// Every read costs its time.
constexpr auto no_promise = [](const Machine& pc, std::uint16_t) { return pc.now(); };

// Each device's read (which also records until when the value holds) and write as
// plain functions, one table entry per place in the list: an access is one indexed
// call, and each entry has its device's handlers inlined. Every Bus is a Machine.
using PortRead = std::uint8_t (*)(Bus&, std::uint16_t, Ticks& stable_until);
using PortWrite = void (*)(Bus&, std::uint16_t, std::uint8_t);

// `Then` (Machine&, port, value, write) follows each access: the trace's record, or
// nothing.
constexpr auto no_record = [](Machine&, auto...) {};

template <typename Devices, typename Then, std::size_t... place>
constexpr std::array<PortRead, sizeof...(place)> port_reads(std::index_sequence<place...>, Then) {
  return {[](Bus& bus, std::uint16_t port, Ticks& stable_until) {
    Machine& pc = static_cast<Machine&>(bus);
    const auto& device = std::get<place>(Devices{});
    const std::uint8_t value = device.read(pc, port);
    stable_until = device.stable_until(pc, port);
    Then{}(pc, port, value, false);
    return value;
  }...};
}

template <typename Devices, typename Then, std::size_t... place>
constexpr std::array<PortWrite, sizeof...(place)> port_writes(std::index_sequence<place...>, Then) {
  return {[](Bus& bus, std::uint16_t port, std::uint8_t value) {
    Machine& pc = static_cast<Machine&>(bus);
    std::get<place>(Devices{}).write(pc, port, value);
    Then{}(pc, port, value, true);
  }...};
}

}  // namespace

// The chips on the bus, in the order of their claims: the fixed system ports, then
// the VGA's, then the printer ports and the card. A new chip is one more entry.
// The first claims nothing: it is the bus where no chip answers, which nothing
// drives, so it reads 0xFF.
constexpr auto Machine::bus_devices() {
  return std::tuple{
      BusDevice{[](const MachineConfig&) { return PortRange{}; },
                [](Machine&, std::uint16_t) -> std::uint8_t { return 0xFF; },
                [](Machine&, std::uint16_t, std::uint8_t) {}, no_promise, [](Machine&) {}},
      BusDevice{[](const MachineConfig&) { return Pic::ports; },
                [](Machine& pc, std::uint16_t port) { return pc.pic.read(port); },
                [](Machine& pc, std::uint16_t port, std::uint8_t value) {
                  pc.pic.write(port, value);
                  // An end of interrupt or a new mask may let a waiting request
                  // through, but not while the CPU's flag holds it back (as in every
                  // handler): sti looks at the lines again.
                  if (pc.interrupts_enabled_) pc.refresh_attention();
                },
                no_promise, [](Machine& pc) { pc.pic.reset(); }},
      BusDevice{[](const MachineConfig&) { return Pit::ports; },
                [](Machine& pc, std::uint16_t port) { return pc.pit.read(port); },
                [](Machine& pc, std::uint16_t port, std::uint8_t value) {
                  // A new channel 0 divisor starts its period now.
                  if (pc.pit.write(port, value, pc.now_)) {
                    pc.scheduler_.arm(Event::timer_irq, pc.now_ + pc.pit.channel0_period());
                    pc.refresh_attention();
                  }
                },
                no_promise, [](Machine& pc) { pc.pit.reset(); }},
      BusDevice{[](const MachineConfig&) { return Keyboard::ports; },
                [](Machine& pc, std::uint16_t) {
                  // The read empties the controller's buffer: IRQ 1 falls and the
                  // next byte may follow.
                  const std::uint8_t scan_code = pc.keyboard.read(pc.now_);
                  pc.pic.lower(keyboard_irq);
                  pc.scheduler_.arm(Event::key, pc.keyboard.next_arrival());
                  pc.refresh_attention();
                  return scan_code;
                },
                [](Machine&, std::uint16_t, std::uint8_t) {},
                // The port changes only when a key arrives, an event, where every skip stops.
                [](const Machine&, std::uint16_t) { return never; }, [](Machine& pc) { pc.keyboard.reset(); }},
      BusDevice{[](const MachineConfig&) { return PcSpeaker::ports; },
                [](Machine& pc, std::uint16_t) { return pc.speaker.read_port61(pc.now_); },
                [](Machine& pc, std::uint16_t, std::uint8_t value) { pc.speaker.write_port61(value, pc.now_); },
                no_promise, [](Machine& pc) { pc.speaker.reset(); }},
      BusDevice{[](const MachineConfig&) { return Vga::ports; },
                [](Machine& pc, std::uint16_t port) { return pc.vga.read_port(port, pc.now_); },
                [](Machine& pc, std::uint16_t port, std::uint8_t value) { pc.vga.write_port(port, value, pc.now_); },
                [](const Machine& pc, std::uint16_t port) { return pc.vga.stable_until(port, pc.now_); },
                [](Machine& pc) { pc.vga.reset(); }},
      BusDevice{[](const MachineConfig& config) { return LptDac::ports_at(config.lpt1_port); },
                [](Machine& pc, std::uint16_t) { return pc.lpt1.read(); },
                [](Machine& pc, std::uint16_t, std::uint8_t value) { pc.lpt1.write(value, pc.now_); }, no_promise,
                [](Machine& pc) { pc.lpt1.reset(); }},
      BusDevice{[](const MachineConfig& config) { return LptDac::ports_at(config.lpt2_port); },
                [](Machine& pc, std::uint16_t) { return pc.lpt2.read(); },
                [](Machine& pc, std::uint16_t, std::uint8_t value) { pc.lpt2.write(value, pc.now_); }, no_promise,
                [](Machine& pc) { pc.lpt2.reset(); }},
      // The card's write port before its other ports, decoded by the bus alone.
      BusDevice{[](const MachineConfig& config) { return SoundBlaster::write_port_at(config.sound_blaster_base); },
                [](Machine& pc, std::uint16_t) { return pc.sound_blaster.read_write_status(pc.now_); },
                [](Machine& pc, std::uint16_t, std::uint8_t value) { pc.sound_blaster.write_byte(value, pc.now_); },
                [](const Machine& pc, std::uint16_t) { return pc.sound_blaster.write_status_stable_until(pc.now_); },
                [](Machine&) {}},  // the card's entry below resets it
      BusDevice{[](const MachineConfig& config) { return SoundBlaster::ports_at(config.sound_blaster_base); },
                [](Machine& pc, std::uint16_t port) {
                  return pc.sound_blaster.read(std::uint16_t(port - pc.config_.sound_blaster_base), pc.now_);
                },
                [](Machine& pc, std::uint16_t port, std::uint8_t value) {
                  pc.sound_blaster.write(std::uint16_t(port - pc.config_.sound_blaster_base), value, pc.now_);
                },
                [](const Machine& pc, std::uint16_t port) {
                  return pc.sound_blaster.stable_until(std::uint16_t(port - pc.config_.sound_blaster_base), pc.now_);
                },
                [](Machine& pc) { pc.sound_blaster.reset(); }},
  };
}

// The plain tables and the traced, whose entries record each access after the
// chip's part of it. A 16-bit write's two records follow each other at one time, as
// its two writes do: no write moves the clock or raises an exception.
const PortRead* Machine::port_read_table(bool traced) {
  using Devices = decltype(bus_devices());
  constexpr auto places = std::make_index_sequence<std::tuple_size_v<Devices>>{};
  static constexpr auto plain = port_reads<Devices>(places, no_record);
  static constexpr auto recorded =
      port_reads<Devices>(places, [](Machine& pc, auto... access) { pc.record(access...); });
  return traced ? recorded.data() : plain.data();
}

const PortWrite* Machine::port_write_table(bool traced) {
  using Devices = decltype(bus_devices());
  constexpr auto places = std::make_index_sequence<std::tuple_size_v<Devices>>{};
  static constexpr auto plain = port_writes<Devices>(places, no_record);
  static constexpr auto recorded =
      port_writes<Devices>(places, [](Machine& pc, auto... access) { pc.record(access...); });
  return traced ? recorded.data() : plain.data();
}

Machine::Machine(MachineConfig config, Host& host)
    : Bus(port_read_table(false), port_write_table(false)), config_(std::move(config)), host_(host) {
  config_.memory_kib = std::clamp<std::uint16_t>(config_.memory_kib, 128, 640);
  decode_ports();
  power_on();
}

void Machine::power_on() {
  now_ = 0;
  interrupts_enabled_ = true;
  std::apply([this](const auto&... device) { (device.reset(*this), ...); }, bus_devices());
  audio.reset();
  dos.reset(config_.data_directory, first_control_block, top_of_memory());
  bios.reset();
  scheduler_.reset();
  scheduler_.arm(Event::timer_irq, pit.channel0_period());
  scheduler_.arm(Event::retrace_start, Vga::retrace_start_line * ticks_per_line);
  refresh_attention();
}

// ---- Time, events and interrupts -----------------------------------------------

// Out of line, so the accesses that find nothing due stay small.
void Bus::attend() { static_cast<Machine&>(*this).attend(); }

void Machine::attend() {
  if (!take_timer_interrupt()) run_due_events();
  deliver_interrupts();
  // Nothing deliverable is left waiting: in the foreground the lines were taken
  // until none was, and inside a handler none is taken. So only the next event
  // needs attention, unless a stop request waits.
  honour_stop_request();
  attention_at_ = scheduler_.earliest();
}

void Machine::advance_to(Ticks t) {
  // The CPU idles (hlt): events run and interrupts are taken as they come.
  while (now_ < t) {
    now_ = std::min(t, std::max(now_, scheduler_.earliest()));
    if (!take_timer_interrupt()) run_due_events();
    deliver_interrupts();
  }
  refresh_attention();
}

void Machine::run_due_events() {
  for (auto due = scheduler_.first_due(now_); due.event != Event::count; due = scheduler_.first_due(now_)) {
    switch (due.event) {
      case Event::timer_irq: [[likely]] run_timer_event(due.at); break;
      case Event::retrace_start: start_retrace(due.at); break;
      case Event::key:
        // The next byte can follow only once this one has been read from the port.
        keyboard.arrive();
        scheduler_.arm(Event::key, never);
        pic.raise(keyboard_irq);
        break;
      case Event::count: break;
    }
  }
}

// Once a frame, with the host's calls; apart, so the timer's 25,000 events a second
// keep to the few registers they need.
void Machine::start_retrace(Ticks at) {
  const std::uint64_t frame = at / ticks_per_frame;
  const bool wanted = host_.wants_frame(frame);
  if (wanted && !frame_) frame_ = std::make_unique<Frame>();
  vga.start_retrace(wanted ? frame_.get() : nullptr);
  if (wanted) host_.present_frame(frame, *frame_);
  scheduler_.arm(Event::retrace_start, at + ticks_per_frame);
  host_.retrace(frame, *this);
}

void Machine::run_timer_event(Ticks at) {
  pic.raise(timer_irq);
  scheduler_.arm(Event::timer_irq, at + pit.channel0_period());
}

// The common case of run_due_events and deliver_interrupts, 25,000 times a second,
// without their loops: the timer's event with its interrupt taken at once, when
// its way is clear (the CPU's flag set outside every handler; the controller with
// nothing requested or in service, the timer unmasked) and no other event is due
// with it. True when it was taken; otherwise the loops do the rest, the timer's
// event already run if only another event stood in the way.
bool Machine::take_timer_interrupt() {
  const Scheduler::Due due = scheduler_.first_due(now_);
  if (due.event != Event::timer_irq || !interrupts_enabled_ || interrupt_depth_ > 0 || !pic.clear_for(timer_irq) ||
      !timer_path_)
    return false;
  run_timer_event(due.at);
  if (scheduler_.earliest() <= now_) return false;
  run_interrupt(timer_irq);
  return true;
}

void Machine::deliver_interrupts() {
  // A handler returns with the flag set and outside every handler, so the lines
  // are all that is looked at again.
  if (!interrupts_enabled_ || interrupt_depth_ > 0) return;
  for (int irq = pic.deliverable(); irq >= 0; irq = pic.deliverable()) {
    if (beam_recording()) [[unlikely]]
      tell_interrupt(irq);
    run_interrupt(irq);
  }
}

void Machine::run_interrupt(int irq) {
  pic.acknowledge(irq);
  const Routine routine = vector_routine(irq);
  if (!routine.handler) return;  // a vector to nowhere: the line stays in service

  // The handler runs with interrupts disabled until its iret restores the flag;
  // the caller looks at the lines again once it has returned.
  struct Entered {
    Machine& pc;
    explicit Entered(Machine& m) : pc(m) {
      pc.interrupts_enabled_ = false;
      ++pc.interrupt_depth_;
      pc.attention_at_ = pc.scheduler_.earliest();  // inside, only an event needs attention
    }
    ~Entered() {
      --pc.interrupt_depth_;
      pc.interrupts_enabled_ = true;
    }
  } entered{*this};
  routine.handler(*this, routine.data);
}

// The routine the IRQ's vector points to, resolved again only when the vector's
// four bytes differ from those last seen.
Machine::Routine Machine::vector_routine(int irq) {
  VectorCache& cache = vector_cache_[std::size_t(irq)];
  std::uint32_t vector;
  std::memcpy(&vector, memory.data() + 4 * (8 + irq), sizeof vector);
  if (cache.vector != vector) cache = {vector, routine_at({std::uint16_t(vector >> 16), std::uint16_t(vector)})};
  return cache.routine;
}

void Machine::sti() {
  interrupts_enabled_ = true;
  refresh_attention();
}

FarPointer Bus::add_routine(Handler handler, void* data) {
  Machine& pc = static_cast<Machine&>(*this);
  const FarPointer address{
      Machine::first_routine.segment,
      std::uint16_t(Machine::first_routine.offset + pc.routines_.size() * Machine::routine_spacing)};
  pc.routines_.push_back({handler, data});
  pc.vector_cache_ = {};  // the routines may have moved
  return address;
}

FarPointer Machine::add_routine(HostRoutine routine) {
  host_routines_.push_back(std::make_unique<HostRoutine>(std::move(routine)));
  return Bus::add_routine([](Bus&, void* routine) { (*static_cast<HostRoutine*>(routine))(); },
                          host_routines_.back().get());
}

Machine::Routine Machine::routine_at(FarPointer address) const {
  if (address.segment != first_routine.segment || address.offset < first_routine.offset) return {};
  const std::size_t distance = address.offset - first_routine.offset;
  if (distance % routine_spacing || distance / routine_spacing >= routines_.size()) return {};
  return routines_[distance / routine_spacing];
}

void Machine::request_stop(int status, std::string reason) {
  stop_requested_ = true;
  refresh_attention();
  stop_ = {RunStopped::Cause::host_request, status, std::move(reason)};
}

void Machine::throw_run_stopped() {
  beam_.abandon_foreground_wait();
  stop_requested_ = false;
  refresh_attention();
  throw stop_;
}

// ---- Keys ------------------------------------------------------------------------

void Machine::press_key(KeyStroke key, Ticks at) { send_key(at, key); }

void Machine::release_key(KeyStroke key, Ticks at) { send_key(at, {std::uint8_t(key.scan_code | scan_break_bit), 0}); }

void Machine::send_key(Ticks at, KeyStroke key) {
  keyboard.send(at, key);
  scheduler_.arm(Event::key, keyboard.next_arrival());
  refresh_attention();
}

// ---- Ports -------------------------------------------------------------------------

// The reads of every loop, each as in8 makes it: its time passes (events run and
// a due interrupt is taken), then the host's call if it asked for one at the
// program's next wait, then `answer(stable_until)`, the value and until when the
// reads keep it. The loop ends at the read `ends` accepts, or at the `limit`th
// (0: none). After each read that does not end it, the reads that give the same
// value again and come before the next event are passed at once. Its end, with
// the reads it made, ends the wait its loop began (begin_wait).
template <typename Answer, typename Ends>
Machine::LoopEnd Machine::poll_reads(Answer answer, Ends ends, std::uint32_t limit) {
  for (std::uint64_t made = 1;; ++made) {
    step(port_access_ticks);
    if (host_wants_idle_ && interrupt_depth_ == 0) [[unlikely]] {
      host_wants_idle_ = false;
      host_.idle(*this);
    }
    Ticks stable_until;
    const std::uint8_t value = answer(stable_until);
    if (ends(value) || made == limit) return {value, made};
    made += skip_reads(stable_until, limit == 0 ? ~std::uint32_t{0} : std::uint32_t(limit - made));
    if (made == limit) return {value, made};
  }
}

void Machine::tell_interrupt(int irq) { beam_.interrupt(now_, std::uint8_t(irq)); }

// A loop primitive's wait: its reads (poll_reads), told to the beam's recording
// while it is watched, out of line, so that a loop unwatched pays one test.
template <typename Answer, typename Ends>
std::uint8_t Machine::wait(std::uint16_t port, std::uint8_t mask, std::uint8_t want, Answer answer, Ends ends,
                           std::uint32_t limit) {
  // Following the waits alone, a handler's need not be: each ends inside its handler.
  if (beam_mode_ != BeamMode::off) [[unlikely]] {
    if (beam_mode_ == BeamMode::recording || interrupt_depth_ == 0)
      return watched_wait(port, mask, want, answer, ends, limit);
  }
  return poll_reads(answer, ends, limit).value;
}

template <typename Answer, typename Ends>
std::uint8_t Machine::watched_wait(std::uint16_t port, std::uint8_t mask, std::uint8_t want, Answer answer, Ends ends,
                                   std::uint32_t limit) {
  beam_.begin_wait(now_, port, mask, want, in_interrupt());
  const LoopEnd end = poll_reads(answer, ends, limit);
  beam_.end_wait(now_, end.reads, in_interrupt(), beam_recording());
  return end.value;
}

// The reads after one that gave its value until `stable_until`: those that end
// before that and before the machine must next look at its events (an event, a
// waiting interrupt, a stop request) give the same value and take nothing, so
// the clock passes them at once, at most `most`; how many. The next read is then
// the first that could see a change or an event, as in a loop of reads.
std::uint32_t Machine::skip_reads(Ticks stable_until, std::uint32_t most) {
  const Ticks until = std::min(stable_until, attention_at_);
  if (!shortcuts_ || until <= now_ || until == never) return 0;
  const auto skipped = std::uint32_t(std::min<Ticks>(whole_units(until - now_ - 1, port_access_ticks), most));
  now_ += Ticks{skipped} * port_access_ticks;
  return skipped;
}

std::uint8_t Machine::poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, std::uint32_t limit) {
  if (limit == 0 && port == Vga::input_status_1_port) return wait_for_status(mask, want);
  return wait(
      port, mask, want, [this, port](Ticks& stable_until) { return read_chip(port, stable_until); },
      [mask, want](std::uint8_t value) { return (value & mask) == want; }, limit);
}

std::uint8_t Machine::poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, WordWatch until) {
  return wait(
      port, mask, want, [this, port](Ticks& stable_until) { return read_chip(port, stable_until); },
      [this, mask, want, until](std::uint8_t value) {
        return (value & mask) == want || (memory.read16(until.word) & until.mask) == until.want;
      },
      0);
}

// Input status 1 changes at every edge of every scan line, but a wait looks only
// at the bits of its mask: each read that does not end it promises those bits
// until they next change, so the reads in between are passed. Traced, each read
// made is listed as it comes.
std::uint8_t Machine::wait_for_status(std::uint8_t mask, std::uint8_t want) {
  constexpr std::uint16_t port = Vga::input_status_1_port;
  // The read as in8 makes it, the VGA answering it directly.
  const auto answer = [this, mask](Ticks& stable_until) {
    const Vga::StatusRead read = vga.read_status(mask, now_);
    const std::uint8_t status = read.status;
    stable_until = read.bits_stable_until;
    if (tracing_ || beam_recording()) record(port, status, false);
    return status;
  };
  return wait(
      port, mask, want, answer, [mask, want](std::uint8_t status) { return (status & mask) == want; }, 0);
}

void Machine::record(std::uint16_t port, std::uint8_t value, bool write) {
  if (tracing_) trace_.push_back({now_, port, value, write, in_interrupt()});
  if (beam_recording()) beam_.access(now_, port, value, write, in_interrupt());
}

// Which chip answers each port, decided once from the configuration: each claims
// the ports that no chip before it in the list took.
void Machine::decode_ports() {
  static_assert(std::tuple_size_v<decltype(bus_devices())> <= 0x100, "a place in the list fits a byte");
  port_device_.fill(0);
  std::apply(
      [this](const auto&... device) {
        std::uint8_t place = 0;
        (claim_ports(place++, device.ports(config_)), ...);
      },
      bus_devices());
}

void Machine::claim_ports(std::uint8_t device, PortRange ports) {
  for (std::uint32_t port = ports.first; port < std::uint32_t{ports.first} + ports.count && port <= 0xFFFF; ++port)
    if (port_device_[port] == 0) port_device_[port] = device;
}

// ---- Memory ------------------------------------------------------------------------

// The Bus reaches conventional memory itself and comes here for the display window.
namespace {
constexpr std::uint32_t display_window_start = 0xA0000;
std::uint16_t display_window_offset(std::uint16_t segment, std::uint16_t offset) {
  return std::uint16_t(FarPointer{segment, offset}.linear() - display_window_start);
}
Machine& machine_of(Bus& bus) { return static_cast<Machine&>(bus); }
}  // namespace

std::uint8_t Bus::display_window_read8(std::uint16_t segment, std::uint16_t offset) {
  Machine& pc = machine_of(*this);
  pc.display_access();
  return pc.vga.read_window(display_window_offset(segment, offset));
}

void Bus::display_window_write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  Machine& pc = machine_of(*this);
  pc.display_access();
  pc.vga.write_window(display_window_offset(segment, offset), value);
}

std::uint16_t Bus::display_window_read16(std::uint16_t segment, std::uint16_t offset) {
  Machine& pc = machine_of(*this);
  pc.display_access();
  const std::uint16_t at = display_window_offset(segment, offset);
  return std::uint16_t(pc.vga.read_window(at) | pc.vga.read_window(std::uint16_t(at + 1)) << 8);
}

void Bus::display_window_write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  Machine& pc = machine_of(*this);
  pc.display_access();
  const std::uint16_t at = display_window_offset(segment, offset);
  pc.vga.write_window16(at, value);
}

void Bus::copy_words(FarPointer to, FarPointer from, std::uint32_t words) {
  Machine& pc = machine_of(*this);
  while (words > 0) {
    std::uint32_t moved = pc.copy_to_display_window_quietly(to, from, words);
    if (moved == 0) {
      write16(to.segment, to.offset, read16(from.segment, from.offset));
      moved = 1;
    }
    from.offset = std::uint16_t(from.offset + 2 * moved);
    to.offset = std::uint16_t(to.offset + 2 * moved);
    words -= moved;
  }
}

std::uint32_t Machine::copy_to_display_window_quietly(FarPointer to, FarPointer from, std::uint32_t words) {
  const std::uint32_t target = to.linear();
  const std::uint32_t source = from.linear();
  if (target - display_window_start >= 0x10000 || source - display_window_start < 0x10000 || attention_at_ <= now_ ||
      !shortcuts_)
    return 0;
  // Neither offset wraps, both bytes of every target word lie in the display window and of
  // every source word outside it, below 1 MiB.
  const std::uint32_t source_room =
      source < display_window_start ? display_window_start - source : ConventionalMemory::size - source;
  const std::uint32_t quiet =
      std::uint32_t(std::min<Ticks>(whole_units(attention_at_ - now_ - 1, display_access_ticks), words));
  const std::uint32_t n = std::min({quiet, (0x10000u - to.offset) / 2, (0x10000u - from.offset) / 2,
                                    (display_window_start + 0x10000 - target) / 2, source_room / 2});
  if (n == 0) return 0;
  now_ += n * display_access_ticks;
  vga.write_window_bytes(std::uint16_t(target - display_window_start), memory.data() + source, 2 * n);
  return n;
}

void Machine::display_access() { step(display_access_ticks); }

// ---- Services ------------------------------------------------------------------------

template <typename Service>
void Machine::call_service(std::uint8_t number, Registers& r, Service service) {
  step(service_call_ticks);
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
