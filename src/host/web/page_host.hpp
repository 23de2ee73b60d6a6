#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/frame.hpp"
#include "platform/host.hpp"

namespace dravel {

// The show in a web page. The page drives the run: the program stops once a frame
// (or once every few, as the page asks: a run as fast as it goes needs the page
// less often), at its first wait after the retrace, and whenever the BIOS waits
// for a key with none typed, and goes on when the page resumes it, so the page
// decides how fast virtual time passes (by its sound, or as fast as it can). The stops come where
// the program's stack is shallow, in the few functions of a wait, which are all
// Asyncify needs to unwind (see CMakeLists.txt). Frames are composed when the page
// asks for the next one, and always the frame the page holds at, after which none is
// composed until the page goes on: a program busy through a retrace or two (a scene
// loading) stops only in a later frame, whose picture is then still the one held.
// Keys typed while the PC shows its text screen wait for the BIOS to ask
// (int 16h), as typed-ahead keys do; in the graphics modes they reach the keyboard
// port as make and break codes.
class PageHost : public Host {
 public:
  enum class Stop { running, retrace, key_wait };

  // From the page.
  void key(KeyStroke key, bool pressed);
  // Whether the frame the next stop comes in is composed; and how many retraces
  // the next stop comes after (at least 1), or at the frame to hold at.
  void want_next_frame(bool wanted) { next_frame_wanted_ = wanted; }
  void stop_after_frames(std::uint32_t frames) { frames_per_stop_ = std::max<std::uint32_t>(frames, 1); }
  // The frame to hold at (composed whether wanted or not, and none after it), or
  // none.
  void hold_at(std::optional<std::uint64_t> frame) { hold_at_ = frame; }
  Stop stop() const { return stop_; }
  bool graphics() const { return graphics_; }
  // The last composed frame as RGBA bytes, 320 x 400, and its number (none before
  // the first).
  const std::vector<std::uint8_t>& frame_rgba() const { return frame_rgba_; }
  std::optional<std::uint64_t> frame_number() const { return frame_number_; }
  // The sound of the program's steps since its last stop, up to this one (48 kHz
  // mono): the page takes it at each stop, and the next steps make theirs in the
  // same buffer.
  const std::vector<std::int16_t>& sound() const { return sound_; }

  // Sound up to the machine's present (also for the end of the run).
  void take_sound(Machine& pc);

  bool wants_frame(std::uint64_t frame_number) override;
  void present_frame(std::uint64_t frame_number, const Frame& frame) override;
  void retrace(std::uint64_t frame_number, Machine& pc) override;
  std::optional<KeyStroke> wait_key(Machine& pc) override;
  void idle(Machine& pc) override;
  void text_output(std::uint8_t) override {}
  void mode_set(std::uint8_t mode) override;

 private:
  struct KeyEvent {
    KeyStroke key;
    bool pressed;
  };

  void stop_for_page(Stop why);

  Stop stop_ = Stop::running;
  bool graphics_ = false;
  bool next_frame_wanted_ = false;
  std::uint32_t frames_per_stop_ = 1;
  std::uint32_t retraces_since_stop_ = 0;
  std::optional<std::uint64_t> hold_at_;
  std::deque<KeyStroke> typed_;      // for int 16h
  std::vector<KeyEvent> port_keys_;  // for the keyboard port, at the next retrace
  std::bitset<128> held_at_port_;    // makes sent, whose breaks are still to come
  std::vector<std::uint8_t> frame_rgba_ = std::vector<std::uint8_t>(Frame::width * Frame::height * 4);
  std::optional<std::uint64_t> frame_number_;
  std::vector<std::int16_t> sound_;
};

}  // namespace dravel
