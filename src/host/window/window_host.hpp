#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/capture/capture.hpp"
#include "host/inspection/inspector_feed.hpp"
#include "host/runs/replaying_host.hpp"
#include "host/runs/run_console.hpp"
#include "host/runs/time_control.hpp"
#include "host/window/audio_output.hpp"
#include "host/window/scan_lines.hpp"
#include "host/window/window_module.hpp"
#include "platform/host.hpp"
#include "platform/virtual_time.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace dravel {

class WindowInspector;

// The show in a window with sound, in real time. The program runs on an emulation
// thread paced by the sound card; this (SDL's) thread opens the window at the
// first graphics mode set and shows the newest composed frame at the display's own
// rate, so 70 Hz content on a 60 Hz display drops a frame now and then and the
// emulation never waits for the display. Keys in the window reach the keyboard
// port as scan codes. Closing the window ends the run with status 0, along the
// program's stop order. F1 opens the inspector beside the picture, where the build
// has one (window_inspector.hpp).
class WindowHost : public WindowFrontEnd {
 public:
  // SDL's video, which the host needs for its whole life: made first, so that a
  // missing display is reported before the terminal is taken over.
  class Display : public WindowDisplay {
   public:
    // Throws std::runtime_error naming --headless when there is no display.
    Display();
    ~Display() override;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
  };

  // Opens the sound device (without one it says so once and paces by the host
  // clock); the window opens with the first graphics mode.
  WindowHost(const Display& display, WindowSettings settings, RunConsole& console, Capture& capture);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Runs `program` on the emulation thread while this thread runs the window;
  // returns once the program has ended. Should the display go away, the program is
  // stopped with status 1, as if the window were closed, and this thread (held in
  // the display's library, which must not be returned to) calls `display_lost`
  // once it has ended: that must finish the run and end the process.
  void run(const std::function<void()>& program, const std::function<void()>& display_lost) override;

  // The connection to the display is lost: called on whichever thread met the loss,
  // from the display library's handler, and never returns.
  [[noreturn]] void display_went_away();
  // The display refused a request (`error` says which): the run stops with status 1.
  void display_failed(const std::string& error);

  bool wants_audio() const override { return audio_.available() || capture_.wants_audio(); }
  // Sound up to the machine's present (also for the end of the run).
  void take_audio(Machine& pc) override;

  // Pause, slow motion and seeks (run_seekable's machines obey at live_retrace).
  TimeControl& time_control() override { return time_; }
  void live_retrace(std::uint64_t frame_number, Machine& pc, const ReplayingHost& run) override;

  // Host, called on the emulation thread.
  bool wants_frame(std::uint64_t frame_number) override;
  void present_frame(std::uint64_t frame_number, const Frame& frame) override;
  void retrace(std::uint64_t frame_number, Machine& pc) override;
  std::optional<KeyStroke> wait_key(Machine& pc) override { return console_.wait_key(pc); }
  void text_output(std::uint8_t cp437) override { console_.text_output(cp437); }
  void mode_set(std::uint8_t mode) override;

 private:
  struct KeyEvent {
    KeyStroke key;
    bool pressed;
  };

  // SDL's thread.
  bool open_window();
  void close_window();
  void handle_event(const SDL_Event& event);
  bool something_to_show();
  void render();
  bool fit_texture(int width, int height);
  bool make_texture(int width, int height);
  void upload_stale_lines();
  void save_screenshot();
  void request_stop(int status, std::string reason);
  void wake_main_thread();
  void post_wakes();

  // The emulation thread.
  void pace(Machine& pc);
  void pace_by_clock(Machine& pc, int slowdown);
  void pass_on_notes();
  bool stopping() const { return stop_requested_ || console_.stop_pending(); }

  WindowSettings settings_;
  RunConsole& console_;
  Capture& capture_;
  AudioOutput audio_;
  TimeControl time_;
  InspectorFeed feed_;
  std::unique_ptr<WindowInspector> inspector_;  // SDL's thread, with the window
  std::uint32_t wake_event_ = 0;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();  // SDL's thread
  // SDL's software renderer would stretch the whole picture at every present: the
  // texture holds the picture scaled here instead, at its size in the window, where
  // only the scan lines that changed are scaled again and the renderer copies it.
  // Other renderers get the frame's 320 x 400 and scale on the GPU.
  bool scale_here_ = false;
  int texture_width_ = 0, texture_height_ = 0;
  std::vector<int> texture_dots_, texture_lines_;  // what each texture column and row shows
  ScanLines stale_lines_;                          // lines of `shown_` not yet in the texture
  bool redraw_ = false;
  bool frames_coming_ = false;  // the last present showed a fresh frame
  // Without vsync, presents follow the display's refresh period.
  bool vsync_ = false;
  std::chrono::steady_clock::duration refresh_period_{};
  std::chrono::steady_clock::time_point next_present_{};

  // Between the threads, under `mutex_`.
  std::mutex mutex_;
  std::condition_variable changed_;
  // The newest frame sent; only the emulation thread writes it.
  std::unique_ptr<Frame> latest_ = std::make_unique<Frame>();
  ScanLines lines_changed_;  // since SDL's thread last took it
  bool latest_fresh_ = false;
  bool wake_for_frame_ = true;  // SDL's thread sleeps until the next frame
  std::vector<KeyEvent> keys_;
  std::vector<std::string> notes_;
  bool window_wanted_ = false;
  bool program_ended_ = false;
  int stop_status_ = 0;
  std::string stop_reason_;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> wake_pending_{false};

  std::thread emulation_;
  std::thread::id window_thread_;  // SDL's
  std::function<void()> display_lost_;
  // SDL's wake of this thread is a message through the display server: a thread of
  // its own sends it, so that the emulation thread never waits on the display, nor
  // meets its loss.
  std::thread waker_;
  std::mutex waker_mutex_;
  std::condition_variable waker_changed_;
  bool wake_wanted_ = false;
  bool waker_stopping_ = false;

  // The emulation thread only.
  bool showing_ = false;
  bool frame_sent_ = false;  // at this retrace
  std::vector<std::int16_t> pcm_;
  bool clock_anchored_ = false;
  std::chrono::steady_clock::time_point anchor_time_{};
  Ticks anchor_ticks_ = 0;
  int anchor_slowdown_ = 1;
};

}  // namespace dravel
