#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/host.hpp"

namespace dravel {

class Capture;
class Machine;
class ReplayingHost;
class RunConsole;
class TimeControl;

// The window and the sound card are SDL's, and SDL brings some fifty libraries
// that the dynamic loader would bind at every start, a --help or a headless run
// too. They live in a module of their own, dravel-window.so, which a program
// loads only when it wants a window or live sound; the module takes the rest of
// the program (the machine, the runs, the captures) from the program itself. What
// the programs ask of it is here.

struct WindowSettings {
  bool integer_scale = false;
  bool fullscreen = false;
};

// SDL's video, which the window needs for its whole life: made first, so that a
// missing display is reported before the terminal is taken over.
class WindowDisplay {
 public:
  virtual ~WindowDisplay() = default;
};

// The show in a window with sound, in real time (window_host.hpp).
class WindowFrontEnd : public Host {
 public:
  // Runs `program` on the emulation thread while this thread runs the window;
  // returns once the program has ended. Should the display go away, the program
  // is stopped and `display_lost` is called once it has ended: that must finish the
  // run and end the process.
  virtual void run(const std::function<void()>& program, const std::function<void()>& display_lost) = 0;
  virtual bool wants_audio() const = 0;
  // Sound up to the machine's present (also for the end of the run).
  virtual void take_audio(Machine& pc) = 0;
  // Pause, slow motion and seeks (run_seekable's machines obey at live_retrace).
  virtual TimeControl& time_control() = 0;
  virtual void live_retrace(std::uint64_t frame_number, Machine& pc, const ReplayingHost& run) = 0;
};

// The host's sound card, paced by its own clock (audio_output.hpp).
class LiveSound {
 public:
  virtual ~LiveSound() = default;
  // False when no device could be opened (then `problem` says why).
  virtual bool available() const = 0;
  virtual const std::string& problem() const = 0;
  // Queues samples at the source rate.
  virtual void play(std::span<const std::int16_t> samples) = 0;
  // How long the caller may wait before the card's buffer drops to its target
  // fill; zero or less: produce more now.
  virtual std::chrono::microseconds time_ahead() const = 0;
};

struct WindowModule {
  // Throws std::runtime_error, in the user's words, when there is no display.
  std::unique_ptr<WindowDisplay> (*open_display)();
  std::unique_ptr<WindowFrontEnd> (*make_window)(const WindowDisplay& display, WindowSettings settings,
                                                 RunConsole& console, Capture& capture);
  std::unique_ptr<LiveSound> (*open_sound)(int source_rate_hz);
};

// The module's file, and the name under which it gives its WindowModule.
inline constexpr const char* window_module_file = "dravel-window.so";
inline constexpr const char* window_module_symbol = "dravel_window_module";

}  // namespace dravel
