#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/runs/run_input.hpp"
#include "host/runs/scene_log.hpp"
#include "platform/host.hpp"

namespace dravel {

// The host of one machine of a run that can be sent to any frame. From power-on
// up to the retrace before `live_from` it replays the run's recorded input
// headless: the dialogue's keys when int 16h waits, the keys sent at each retrace,
// and nothing else (no frames composed, no text, no sound, no pacing), which takes
// well under a second for the whole show. From there on the machine is the front
// end's, `live`, whose keys it records into the same input, with the sound path
// switched on (when `audio`) so that the sound goes on in step with the picture.
// With no `live` host it replays to the end (a survey of the run).
class ReplayingHost : public Host {
 public:
  // Called at each live retrace after the front end's own retrace; may throw to
  // abandon the machine (a seek).
  using LiveRetrace = std::function<void(std::uint64_t frame_number, Machine& pc, const ReplayingHost& run)>;

  ReplayingHost(RunInput& input, Host* live, std::uint64_t live_from, bool audio, LiveRetrace at_live_retrace = {})
      : input_(input),
        live_(live),
        live_from_(live_from),
        audio_(audio),
        at_live_retrace_(std::move(at_live_retrace)),
        is_live_(live != nullptr && live_from == 0) {}

  const SceneLog& scenes() const { return scenes_; }
  const RunInput& input() const { return input_; }

  bool wants_frame(std::uint64_t frame_number) override { return is_live_ && live_->wants_frame(frame_number); }
  void present_frame(std::uint64_t frame_number, const Frame& frame) override {
    if (is_live_) live_->present_frame(frame_number, frame);
  }
  void retrace(std::uint64_t frame_number, Machine& pc) override;
  std::optional<KeyStroke> wait_key(Machine& pc) override;
  void text_output(std::uint8_t cp437) override {
    if (is_live_) live_->text_output(cp437);
  }
  void mode_set(std::uint8_t mode) override;
  void idle(Machine& pc) override {
    if (is_live_) live_->idle(pc);
  }

 private:
  void replay_retrace(std::uint64_t frame_number, Machine& pc);
  void live_retrace(std::uint64_t frame_number, Machine& pc);

  RunInput& input_;
  Host* live_;
  std::uint64_t live_from_;
  bool audio_;
  LiveRetrace at_live_retrace_;
  bool is_live_;
  std::size_t next_waited_key_ = 0;
  std::size_t next_sent_key_ = 0;
  std::uint64_t frames_seen_ = 0;  // the frame now being scanned, for the scenes
  SceneLog scenes_;
};

}  // namespace dravel
