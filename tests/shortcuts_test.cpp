// The machine's shortcuts (the idle skip, the retrace wait, the timer interrupt's
// own path, the batched window copy) against a machine that makes every read and
// every move: the show through each device and the song through the player must
// give the same frames, the same sound and the same port accesses at the same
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
#include "platform/machine.hpp"
#include "platform/scan_codes.hpp"
#include "show/entry_point.hpp"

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

}  // namespace
}  // namespace dravel
