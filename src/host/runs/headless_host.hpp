#pragma once

#include <cstdint>
#include <vector>

#include "host/capture/capture.hpp"
#include "host/runs/run_console.hpp"
#include "host/runs/scene_log.hpp"
#include "platform/host.hpp"

namespace dravel {

// The show in virtual time as fast as the host allows: no window, no sound
// device, no waiting. Frames are composed only when a file wants them; the run
// is the same, byte for byte, every time. Nobody can press Esc in it, so a run
// that goes on past `max_seconds` of virtual time (damaged data can make the show
// endless) is stopped there with headless_bound_status.
class HeadlessHost : public Host {
 public:
  HeadlessHost(RunConsole& console, Capture& capture, std::uint32_t max_seconds)
      : console_(console), capture_(capture), max_seconds_(max_seconds) {}

  bool wants_frame(std::uint64_t frame_number) override { return capture_.wants_frame(frame_number); }
  void present_frame(std::uint64_t frame_number, const Frame& frame) override;
  void retrace(std::uint64_t frame_number, Machine& pc) override;
  std::optional<KeyStroke> wait_key(Machine& pc) override { return console_.wait_key(pc); }
  void text_output(std::uint8_t cp437) override { console_.text_output(cp437); }
  void mode_set(std::uint8_t mode) override;

  // Sound written up to the machine's present, for the end of the run.
  void take_audio(Machine& pc);
  const SceneLog& scenes() const { return scenes_; }

 private:
  RunConsole& console_;
  Capture& capture_;
  std::uint32_t max_seconds_;
  SceneLog scenes_;
  std::uint64_t frames_seen_ = 0;  // the frame now being scanned
  std::vector<std::int16_t> pcm_;
};

}  // namespace dravel
