// The machine's shortcuts (the idle skip, the retrace wait, the timer interrupt's
// own path, the batched window copy) against a machine that makes every read and
// every move: the show through each device and the song through the player must
// give the same frames, the same sound and the same port accesses at the same
// ticks, and small programs of plain reads and waits the same values at the same
// ticks. A new shortcut is exact when these hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "golden_hash.hpp"
#include "host/runs/module_playback.hpp"
#include "host/runs/pc_keys.hpp"
#include "loop_trace.hpp"
#include "make_machine.hpp"
#include "platform/io_ports.hpp"
#include "platform/machine.hpp"
#include "platform/scan_codes.hpp"
#include "show/entry_point.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::first_difference;
using testing::Fnv1a;
using testing::LoopTrace;

// What a stretch of a run gave: each frame's hash, the sound, the port accesses
// and the service calls with their registers and times.
struct Recording {
  std::vector<std::uint64_t> frames;
  std::vector<std::int16_t> sound;
  LoopTrace ports;
  std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t, Ticks, Ticks>> services;

  void take_trace(Machine& pc) {
    ports.add(pc.trace());
    for (const ServiceCall& c : pc.service_trace())
      services.emplace_back(c.number, c.given.ax, c.returned.ax, c.returned.dx, c.began, c.ended);
    pc.set_tracing(true);  // empties the lists
  }
};

void expect_same(const Recording& with, const Recording& without) {
  EXPECT_TRUE(with.frames == without.frames) << "the frames differ";
  EXPECT_EQ(with.sound.size(), without.sound.size());
  EXPECT_TRUE(with.sound == without.sound) << "the sound differs";
  EXPECT_EQ(first_difference(with.ports.accesses(), without.ports.accesses()), "");
  EXPECT_TRUE(with.services == without.services) << "the service calls differ";
}

// The show with the shipped data, recorded over `frames` frames from frame `from`,
// where a machine without shortcuts turns them off.
class ShowHost : public Host {
 public:
  ShowHost(const std::string& keys, std::uint64_t from, std::uint64_t frames, bool shortcuts)
      : from_(from), until_(from + frames), shortcuts_(shortcuts) {
    for (char c : keys) keys_.push_back({scan_code_for(c), std::uint8_t(c)});
  }

  bool wants_frame(std::uint64_t frame) override { return frame >= from_ && frame < until_; }
  void present_frame(std::uint64_t, const Frame& frame) override {
    Fnv1a hash;
    hash.add_frame(frame);
    recording.frames.push_back(hash.value());
  }
  void retrace(std::uint64_t frame, Machine& pc) override {
    if (frame + 1 == from_) {
      pc.set_shortcuts(shortcuts_);
      std::vector<std::int16_t> before;
      pc.audio.render_until(pc.now(), before);
      pc.set_tracing(true);
    } else if (frame >= from_) {
      take(pc);
    }
    if (frame + 1 == until_) pc.request_stop(0, "recorded");
  }
  std::optional<KeyStroke> wait_key(Machine&) override {
    if (next_key_ == keys_.size()) return std::nullopt;
    return keys_[next_key_++];
  }
  void text_output(std::uint8_t) override {}
  void mode_set(std::uint8_t) override {}

  void take(Machine& pc) {
    pc.audio.render_until(pc.now(), recording.sound);
    recording.take_trace(pc);
  }

  Recording recording;

 private:
  std::uint64_t from_, until_;
  bool shortcuts_;
  std::vector<KeyStroke> keys_;
  std::size_t next_key_ = 0;
};

Recording record_show(const std::string& keys, std::uint64_t from, std::uint64_t frames, bool shortcuts) {
  ShowHost host(keys, from, frames, shortcuts);
  const auto pc = testing::make_machine(host, MachineConfig{.data_directory = DRAVEL_DATA_DIR});
  pc->audio.enable(true);
  if (from == 0) {
    pc->set_shortcuts(shortcuts);
    pc->set_tracing(true);
  }
  try {
    dravel_entry_point(*pc);
  } catch (const ProgramTerminated&) {
  } catch (const RunStopped&) {
  }
  host.take(*pc);
  EXPECT_EQ(host.recording.frames.size(), frames);
  return std::move(host.recording);
}

// Three seconds from power-on through each device: the dialogue, the loading, the
// start of playback and the title scene; then a stretch of each later scene.
TEST(Shortcuts, TheShowIsTheSameWithoutThem) {
  struct Case {
    const char* keys;
    std::uint64_t from;
  };
  for (const Case c : {Case{"11", 0}, Case{"26", 0}, Case{"36", 0}, Case{"4", 0}, Case{"36", 2100}, Case{"36", 9850},
                       Case{"36", 10800}}) {
    SCOPED_TRACE(::testing::Message() << "keys " << c.keys << " from frame " << c.from);
    expect_same(record_show(c.keys, c.from, 210, true), record_show(c.keys, c.from, 210, false));
  }
}

Recording record_song(SoundOutput output, std::uint8_t rate_khz, bool shortcuts) {
  const auto playback =
      std::make_unique<ModulePlayback>(std::string(DRAVEL_DATA_DIR) + "/Dravel.005", output, rate_khz);
  Machine& pc = playback->machine();
  pc.set_shortcuts(shortcuts);
  pc.set_tracing(true);
  Recording recording;
  EXPECT_EQ(playback->load(), 0);
  EXPECT_TRUE(playback->start());
  for (int chunk = 0; chunk < 4 * 50; ++chunk) {
    playback->play(ticks_per_second / 50, recording.sound);
    recording.take_trace(pc);
  }
  return recording;
}

// Four seconds of the song as dravel-play plays it, through each device.
TEST(Shortcuts, TheSongIsTheSameWithoutThem) {
  for (const auto& [output, rate] : {std::pair{SoundOutput::lpt1, 8}, std::pair{SoundOutput::sound_blaster, 25},
                                     std::pair{SoundOutput::speaker, 7}}) {
    SCOPED_TRACE(::testing::Message() << "rate " << rate);
    expect_same(record_song(output, std::uint8_t(rate), true), record_song(output, std::uint8_t(rate), false));
  }
}

// Small programs on a fresh machine, each what a program of the time might do with
// its reads: loops of in8, which the machine is not told of, and waits by poll.
// Each value they read and the tick after each step must be the same with the
// shortcuts and without, and so must the ticks at which the host is called at the
// program's waits (Host::idle, asked for at every retrace).
struct SmallRun {
  std::vector<std::uint64_t> seen;
  std::vector<Ticks> idle_calls;
  friend bool operator==(const SmallRun&, const SmallRun&) = default;
};

class IdleRecordingHost : public testing::TestHost {
 public:
  explicit IdleRecordingHost(SmallRun& run) : run_(run) {
    on_retrace = [](std::uint64_t, Machine& pc) { pc.call_host_when_idle(); };
  }
  void idle(Machine& pc) override { run_.idle_calls.push_back(pc.now()); }

 private:
  SmallRun& run_;
};

using SmallProgram = void (*)(Machine& pc, std::vector<std::uint64_t>& seen);

SmallRun run_small_program(SmallProgram program, bool shortcuts) {
  SmallRun run;
  IdleRecordingHost host(run);
  const auto pc = testing::make_machine(host);
  pc->set_shortcuts(shortcuts);
  pc->advance_to(3 * ticks_per_frame + ticks_per_frame / 3);
  program(*pc, run.seen);
  run.seen.push_back(pc->now());
  return run;
}

// The timer at 25 kHz, its handler counting up the word at `count`, the keyboard's
// line masked so that a byte waits at the port, as during the show.
void count_timer_interrupts(Machine& pc, FarPointer count) {
  const FarPointer handler = pc.add_routine([&pc, count] {
    pc.write16(count.segment, count.offset, std::uint16_t(pc.read16(count.segment, count.offset) + 1));
    pc.out8(0x20, 0x20);
  });
  pc.cli();
  pc.write16(0, 0x20, handler.offset);
  pc.write16(0, 0x22, handler.segment);
  pc.out8(0x21, 0xFE);
  pc.out8(0x43, 0x36);
  pc.out8(0x40, 47);
  pc.out8(0x40, 0);
  pc.sti();
}

constexpr std::uint16_t status_port = 0x3DA;
constexpr std::uint8_t retrace_bit = 0x08;
constexpr std::uint16_t dsp_write_port = 0x22C;
constexpr std::uint8_t dsp_busy = 0x80;

TEST(Shortcuts, SmallProgramsReadTheSameWithoutThem) {
  struct Case {
    const char* name;
    SmallProgram program;
    std::size_t host_calls;  // the host asks at every retrace, the first time before the program starts
  };
  const Case cases[] = {
      {"two reads of input status 1 in a row",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         seen.push_back(pc.in8(status_port));
         seen.push_back(pc.now());
         seen.push_back(pc.in8(status_port));
       },
       0},
      {"a read of input status 1 after a poll for the retrace",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         seen.push_back(pc.poll(status_port, retrace_bit, retrace_bit));
         seen.push_back(pc.now());
         seen.push_back(pc.in8(status_port));
       },
       2},
      {"a loop counting its reads until the retrace",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         std::uint64_t reads = 1;
         while ((pc.in8(status_port) & retrace_bit) == 0) ++reads;
         seen.push_back(reads);
       },
       0},
      {"a busy wait on the DSP with a timeout of two reads",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         pc.out8(dsp_write_port, 0xD1);
         bool ready = false;
         for (int read = 0; read < 2 && !ready; ++read) ready = (pc.in8(dsp_write_port) & dsp_busy) == 0;
         seen.push_back(ready);
       },
       0},
      {"two loops in a row waiting for the same retrace bit",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         for (int wait = 0; wait < 2; ++wait) {
           while ((pc.in8(status_port) & retrace_bit) == 0) {
           }
           seen.push_back(pc.now());
         }
       },
       0},
      {"a delay loop of 100 keyboard reads",
       [](Machine& pc, std::vector<std::uint64_t>&) {
         for (int read = 0; read < 100; ++read) pc.in8(keyboard_data_port);
       },
       0},
      {"a reference read, then a loop until the value changes, back to back",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         for (int edge = 0; edge < 20; ++edge) {
           const std::uint8_t reference = pc.in8(status_port) & 0x01;
           while ((pc.in8(status_port) & 0x01) == reference) {
           }
           seen.push_back(pc.now());
         }
       },
       0},
      {"waits by poll across retraces, the host called at them",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         for (int frame = 0; frame < 3; ++frame) {
           seen.push_back(pc.poll(status_port, retrace_bit, retrace_bit));
           seen.push_back(pc.poll(status_port, retrace_bit, 0));
         }
         seen.push_back(pc.poll(keyboard_data_port, 0xFF, scan_esc, 40'000));
       },
       6},
      {"polls of the keyboard port watching a word that the timer's handler counts up",
       [](Machine& pc, std::vector<std::uint64_t>& seen) {
         const FarPointer count{0x2000, 0x0010};
         count_timer_interrupts(pc, count);
         for (const std::uint16_t want : {2, 7, 8, 3}) {
           seen.push_back(pc.poll(keyboard_data_port, 0xFF, scan_esc, {count, 0x00FF, want}));
           seen.push_back(pc.now());
         }
         pc.press_key({scan_esc, 0x1B}, pc.now() + ticks_per_second / 700);
         seen.push_back(pc.poll(keyboard_data_port, 0xFF, scan_esc, {count, 0xFFFF, 0}));
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SmallRun with = run_small_program(c.program, true);
    const SmallRun without = run_small_program(c.program, false);
    EXPECT_EQ(with.seen, without.seen);
    EXPECT_EQ(with.idle_calls, without.idle_calls);
    EXPECT_EQ(with.idle_calls.size(), c.host_calls) << "in8 is no wait; a poll is, once the host has asked";
  }
}

}  // namespace
}  // namespace dravel
