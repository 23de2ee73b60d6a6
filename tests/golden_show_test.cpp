// The whole show with the shipped data, headless, against its reference files in
// tests/golden/: every frame and the sound as heard, hashed a second at a time
// (show_<run>.txt), and the program's service calls and port writes in order
// (show_io_<run>.txt). Regenerate them with scripts/rebaseline.sh.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "golden_file.hpp"
#include "golden_hash.hpp"
#include "host/runs/pc_keys.hpp"
#include "io_trace_log.hpp"
#include "platform/machine.hpp"
#include "platform/scan_codes.hpp"
#include "show/entry_point.hpp"

namespace dravel {
namespace {

using testing::Fnv1a;
using testing::IoTraceLog;

// Frames after which a run that should long have ended is stopped.
constexpr std::uint64_t runaway_frames = 20000;

// A front end that takes every frame and all the sound, and keeps the trace when
// `traced`.
class GoldenHost : public Host {
 public:
  GoldenHost(const std::string& keys, bool traced) : traced_(traced) {
    for (char c : keys) keys_.push_back({scan_code_for(c), std::uint8_t(c)});
  }

  bool wants_frame(std::uint64_t) override { return true; }
  void present_frame(std::uint64_t, const Frame& frame) override { frames_.add_frame(frame); }
  void retrace(std::uint64_t frame, Machine& pc) override {
    take_sound_and_trace(pc);
    if (pc.now() >= next_line_at_) {
      add_line(frame);
      next_line_at_ += ticks_per_second;
    }
    if (frame == runaway_frames) pc.request_stop(1, "the show did not end");
  }
  std::optional<KeyStroke> wait_key(Machine&) override {
    if (next_key_ == keys_.size()) return std::nullopt;
    return keys_[next_key_++];
  }
  void text_output(std::uint8_t ch) override { printed_.add_byte(ch); }
  void mode_set(std::uint8_t) override {}

  // The lines so far, closed with the last part of a second and what the run left
  // behind: the exit status, the text screen and cursor, a hash of everything
  // printed, the timer vector and the BIOS time of day (which stands still while
  // the player has the timer).
  std::string hashes(Machine& pc, int status) {
    take_sound_and_trace(pc);
    add_line(pc.frame_number());
    Fnv1a screen;
    for (std::uint16_t i = 0; i < 4000; ++i) screen.add_byte(pc.memory.read8({text_screen_segment, i}));
    char line[200];
    std::snprintf(line, sizeof line,
                  "end status %d, text screen %s, cursor row %u column %u, printed %s, "
                  "timer vector %04X:%04X, BIOS ticks %u\n",
                  status, screen.hex().c_str(), pc.bios.cursor_row(), pc.bios.cursor_column(), printed_.hex().c_str(),
                  pc.memory.read16({0, 0x22}), pc.memory.read16({0, 0x20}), pc.memory.read16(bda_tick_count));
    return hashes_ + line;
  }
  std::string io_trace() { return trace_.text(); }

 private:
  void take_sound_and_trace(Machine& pc) {
    pcm_.clear();
    pc.audio.render_until(pc.now(), pcm_);
    sound_.add_samples(pcm_);
    if (traced_) trace_.take(pc);
  }

  void add_line(std::uint64_t frame) {
    char line[80];
    std::snprintf(line, sizeof line, "%4u %6llu %s %s\n", second_++, static_cast<unsigned long long>(frame),
                  frames_.hex().c_str(), sound_.hex().c_str());
    hashes_ += line;
    frames_ = {};
    sound_ = {};
  }

  bool traced_;
  std::vector<KeyStroke> keys_;
  std::size_t next_key_ = 0;
  Fnv1a frames_, sound_, printed_;
  std::vector<std::int16_t> pcm_;
  IoTraceLog trace_;
  std::string hashes_ = "# second, frame, hash of that second's frames, hash of its sound (48 kHz)\n";
  unsigned second_ = 0;
  Ticks next_line_at_ = 0;
};

struct GoldenRun {
  const char* name;
  const char* keys;
  std::optional<std::uint64_t> esc_at_frame = std::nullopt;
  MachineConfig config = {};
};

// The DOS screen the program starts from: a prompt on the first line, the cursor
// below it. It must come back as it was.
void type_prompt(Machine& pc) {
  for (char c : std::string("C:\\>DRAVEL\r\n")) {
    Registers r{.ax = std::uint16_t(0x0E00 | std::uint8_t(c))};
    pc.int10(r);
  }
}

// Tracing only reads the machine: traced and untraced, the run must give the same
// frames and sound. (The shortcuts' own test runs machines without them.)
void expect_golden_show(const GoldenRun& run, bool traced) {
  GoldenHost host(run.keys, traced);
  MachineConfig config = run.config;
  config.data_directory = DRAVEL_DATA_DIR;
  auto pc = std::make_unique<Machine>(config, host);
  type_prompt(*pc);
  pc->audio.enable(true);
  if (run.esc_at_frame) press_esc_at_frame(*pc, *run.esc_at_frame);
  pc->set_tracing(traced);
  int status = -1;
  try {
    dravel_entry_point(*pc);
    ADD_FAILURE() << "the program returned without terminating";
  } catch (const ProgramTerminated& t) {
    status = t.status;
  } catch (const RunStopped& stopped) {
    ADD_FAILURE() << stopped.reason;
  }
  testing::expect_golden("show_" + std::string(run.name) + ".txt", host.hashes(*pc, status));
  if (traced) testing::expect_golden("show_io_" + std::string(run.name) + ".txt", host.io_trace());
}

void expect_golden_show(const GoldenRun& run) {
  expect_golden_show(run, true);
  expect_golden_show(run, false);
}

TEST(GoldenShow, ParallelPortAt8kHz) { expect_golden_show({"lpt1_8khz", "11"}); }
TEST(GoldenShow, ParallelPortAt25kHz) { expect_golden_show({"lpt1_25khz", "16"}); }
TEST(GoldenShow, SoundBlasterAt25kHz) { expect_golden_show({"sound_blaster_25khz", "36"}); }
TEST(GoldenShow, Speaker) { expect_golden_show({"speaker", "4"}); }
// Esc a third of the way into the scroller.
TEST(GoldenShow, SoundBlasterEscDuringScroller) { expect_golden_show({"sound_blaster_esc_scroller", "36", 4000}); }
// No card answers: the run ends inside start_playback, in mode 0x13.
TEST(GoldenShow, NoSoundBlaster) {
  expect_golden_show({"no_sound_blaster", "36", std::nullopt, MachineConfig{.sound_blaster_base = 0}});
}

}  // namespace
}  // namespace dravel
