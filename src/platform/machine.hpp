#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_path.hpp"
#include "platform/beam_recording.hpp"
#include "platform/bios.hpp"
#include "platform/bus.hpp"
#include "platform/dos.hpp"
#include "platform/far_pointer.hpp"
#include "platform/frame.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/lpt_dac.hpp"
#include "platform/pc_speaker.hpp"
#include "platform/pic.hpp"
#include "platform/pit.hpp"
#include "platform/port_range.hpp"
#include "platform/registers.hpp"
#include "platform/run_stopped.hpp"
#include "platform/scheduler.hpp"
#include "platform/sound_blaster.hpp"
#include "platform/vga.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// How the virtual PC is put together.
struct MachineConfig {
  std::uint16_t lpt1_port = 0x378;  // BIOS data area word; 0 = no port
  std::uint16_t lpt2_port = 0x278;
  std::uint16_t sound_blaster_base = 0x220;  // 0x220, 0x230, 0x240, 0x250; 0 = no card
  std::filesystem::path data_directory = ".";
  std::uint16_t memory_kib = 640;  // conventional memory, 128 to 640
};

// The program ended through DOS function 0x4C.
struct ProgramTerminated {
  int status;
};

// One port access, for tests that switch the trace on.
struct PortAccess {
  Ticks time;
  std::uint16_t port;
  std::uint8_t value;
  bool write;
  bool in_interrupt = false;  // made by an interrupt handler
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// One software interrupt (10h, 16h, 21h) while tracing, with the registers it was
// given and those it returned (a call that does not return, as DOS terminate, is
// recorded as it leaves), and when it began and left. It came after the first
// `port_accesses_before` entries of the port trace.
struct ServiceCall {
  std::size_t port_accesses_before;
  std::uint8_t number;
  Registers given;
  Registers returned;
  Ticks began = 0;
  Ticks ended = 0;
};

// A PC without a CPU: the system's code calls these, through the Bus, for every
// port, display memory and service access, each of which costs virtual time and
// is a point where a due interrupt is delivered.
class Machine final : public Bus {
 public:
  using HostRoutine = std::function<void()>;

  Machine(MachineConfig config, Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The Bus's loops, one call each (bus.hpp says what they do).
  std::uint8_t poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, std::uint32_t limit = 0);
  std::uint8_t poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, WordWatch until);

  // The CPU's interrupt flag.
  void cli() { interrupts_enabled_ = false; }
  void sti();
  bool interrupts_enabled() const { return interrupts_enabled_; }
  bool in_interrupt() const { return interrupt_depth_ > 0; }

  // Software interrupts.
  void int10(Registers& r);
  void int16(Registers& r);
  void int21(Registers& r);

  // A host routine at a far address; an interrupt vector that holds the address
  // runs it. The BIOS tick and keyboard handlers are two, installed at power-on.
  // (The Bus's add_routine takes a handler and its data.)
  using Bus::add_routine;
  FarPointer add_routine(HostRoutine routine);

  // Keys from the host, sent by the keyboard at `at` (at once if that has passed):
  // the make or break code reaches port 0x60 and raises IRQ 1, whose BIOS handler
  // queues makes for int 16h.
  void press_key(KeyStroke key, Ticks at);
  void release_key(KeyStroke key, Ticks at);

  // Ask the run to end with `status` (see RunStopped); honour_stop_request throws it
  // when asked and not inside an interrupt.
  void request_stop(int status, std::string reason);
  void honour_stop_request() {
    if (stop_requested_ && interrupt_depth_ == 0) throw_run_stopped();
  }

  // Time.
  Ticks now() const { return now_; }
  std::uint64_t frame_number() const { return now_ / ticks_per_frame; }
  // Let virtual time pass with no access (a test's or a host's wait). Flattened:
  // a player idles here through every timer interrupt, so the events and the
  // delivery run inline in its loop rather than as two calls each time.
  [[gnu::flatten]] void advance_to(Ticks t);

  // Tracing records port accesses and service calls; switching it (on again)
  // empties both lists.
  void set_tracing(bool on) {
    tracing_ = on;
    port_reads_ = port_read_table(on || beam_recording());
    port_writes_ = port_write_table(on || beam_recording());
    trace_.clear();
    service_trace_.clear();
  }
  bool tracing() const { return tracing_; }
  const std::vector<PortAccess>& trace() const { return trace_; }
  const std::vector<ServiceCall>& service_trace() const { return service_trace_; }

  // The beam's recording (beam_recording.hpp), while a front end watches it: off,
  // following the loops' waits alone (so that a recording started later is whole
  // at once), or recording, beside the trace and through its tables. Recording
  // starts anew each time.
  enum class BeamMode : std::uint8_t { off, waits, recording };
  void set_beam_mode(BeamMode mode) {
    const bool recording = mode == BeamMode::recording;
    port_reads_ = port_read_table(recording || tracing_);
    port_writes_ = port_write_table(recording || tracing_);
    if (mode == BeamMode::waits && beam_mode_ == BeamMode::off) beam_.follow_waits(now_);
    if (recording && beam_mode_ != BeamMode::recording)
      beam_.start(now_, in_interrupt(), beam_mode_ == BeamMode::waits);
    beam_mode_ = mode;
  }
  BeamMode beam_mode() const { return beam_mode_; }
  bool beam_recording() const { return beam_mode_ == BeamMode::recording; }
  BeamRecording& beam() { return beam_; }
  const BeamRecording& beam() const { return beam_; }

  // Host::idle comes once, at the program's next wait in the foreground.
  void call_host_when_idle() { host_wants_idle_ = true; }

  // The shortcuts: the idle skip of the loops (the retrace wait's with it), the
  // timer interrupt taken without the general loops, and copies to the display
  // window moved in one go between events. Each is exact, so a run without them is
  // the same, only slower: every read of a polling loop made, every word moved
  // alone. On at power-on; off for the tests that hold a run to that.
  void set_shortcuts(bool on) { shortcuts_ = on; }

  const MachineConfig& config() const { return config_; }
  Host& host() { return host_; }
  std::uint16_t program_segment() const { return dos.arena().program_segment(); }
  std::uint16_t top_of_memory() const { return std::uint16_t(config_.memory_kib * 64u); }

  AudioPath audio;
  Pic pic;
  PcSpeaker speaker{audio};
  Pit pit{speaker};
  Keyboard keyboard;
  Vga vga;
  LptDac lpt1{audio};
  LptDac lpt2{audio};
  SoundBlaster sound_blaster{audio};
  Dos dos{*this};
  Bios bios{*this};

 private:
  friend class Bus;  // its accesses come here when an event is due
  // Memory is reached through the Bus's read8, write8, read16 and write16, inline
  // for conventional memory; these two are their way into the display window.
  // A display memory access made through the Bus: its time passes.
  void display_access();
  // Of a copy of `words` words from conventional memory to the display window, the
  // first ones that end before the next event or interrupt, moved at once at their
  // costs; how many (0: the next word is not such a move, or is not quiet).
  std::uint32_t copy_to_display_window_quietly(FarPointer to, FarPointer from, std::uint32_t words);
  void power_on();
  [[noreturn]] void throw_run_stopped();
  void attend();  // what an access does when attention_at_ has come
  template <typename Answer, typename Ends>
  std::uint8_t poll_reads(Answer answer, Ends ends, std::uint32_t limit);  // every loop's reads
  std::uint32_t skip_reads(Ticks stable_until, std::uint32_t most);
  [[gnu::noinline]] std::uint8_t wait_for_status(std::uint8_t mask,
                                                 std::uint8_t want);  // poll's wait on input status 1
  void refresh_attention() {
    const bool at_once = (interrupts_enabled_ && pic.deliverable() >= 0) || (stop_requested_ && interrupt_depth_ == 0);
    attention_at_ = at_once ? 0 : scheduler_.earliest();
  }
  void run_due_events();
  void run_timer_event(Ticks at);
  bool take_timer_interrupt();
  [[gnu::noinline]] void start_retrace(Ticks at);
  void deliver_interrupts();
  void run_interrupt(int irq);
  void send_key(Ticks at, KeyStroke key);
  void decode_ports();
  template <typename Service>
  void call_service(std::uint8_t number, Registers& r, Service service);

  // The chips on the bus, each with the ports it answers and its handlers (see
  // machine.cpp); the Bus's port_device_ holds each port's place in the list.
  static constexpr auto bus_devices();
  static const PortRead* port_read_table(bool traced);
  static const PortWrite* port_write_table(bool traced);
  void claim_ports(std::uint8_t device, PortRange ports);

  MachineConfig config_;
  Host& host_;
  Scheduler scheduler_;
  bool interrupts_enabled_ = true;
  int interrupt_depth_ = 0;
  // Host routines live at F000:1000, F000:1010, ... in the order they were added.
  static constexpr FarPointer first_routine{0xF000, 0x1000};
  static constexpr std::uint16_t routine_spacing = 0x10;
  struct Routine {
    Handler handler = nullptr;  // none: the address holds no routine
    void* data = nullptr;
  };
  Routine routine_at(FarPointer address) const;
  Routine vector_routine(int irq);
  // Always true to its vector: 0000:0000, where every entry starts, holds no routine.
  struct VectorCache {
    std::uint32_t vector = 0;  // the vector's four bytes: offset, then segment
    Routine routine;
  };
  std::array<VectorCache, 8> vector_cache_{};
  std::vector<Routine> routines_;
  std::vector<std::unique_ptr<HostRoutine>> host_routines_;  // each a Routine's data
  // Made at the first frame the host asks for: most runs want none.
  std::unique_ptr<Frame> frame_;
  bool stop_requested_ = false;
  RunStopped stop_{RunStopped::Cause::host_request, 0, {}};
  // The port accesses reach record through the traced tables; the retrace wait and
  // the services look at the flag.
  bool tracing_ = false;
  bool shortcuts_ = true;
  bool host_wants_idle_ = false;
  void record(std::uint16_t port, std::uint8_t value, bool write);
  std::vector<PortAccess> trace_;
  std::vector<ServiceCall> service_trace_;
  // Every loop primitive tells the beam's recording of its wait: before its first
  // read, and after the read that ended it, with how many it made.
  BeamMode beam_mode_ = BeamMode::off;
  BeamRecording beam_;
  void begin_wait(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    if (beam_mode_ != BeamMode::off) [[unlikely]]
      tell_wait_begun(port, mask, want);
  }
  void end_wait(std::uint64_t reads) {
    if (beam_mode_ != BeamMode::off) [[unlikely]]
      tell_wait_ended(reads);
  }
  // Out of line, so that the loops and the interrupts unwatched stay as they were.
  [[gnu::noinline]] void tell_wait_begun(std::uint16_t port, std::uint8_t mask, std::uint8_t want);
  [[gnu::noinline]] void tell_wait_ended(std::uint64_t reads);
  [[gnu::noinline]] void tell_interrupt(int irq);
};

}  // namespace dravel
