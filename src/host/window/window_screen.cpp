// The window's side of WindowHost, on SDL's thread: the window, its events, and
// drawing the newest frame at the display's rate.

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "host/capture/png_file.hpp"
#include "host/runs/exit_status.hpp"
#include "host/runs/pc_keys.hpp"
#include "host/window/picture_area.hpp"
#include "host/window/scan_lines.hpp"
#include "host/window/sdl_key_map.hpp"
#include "host/window/window_host.hpp"
#include "host/window/window_inspector.hpp"
#include "platform/audio_path.hpp"

namespace dravel {
namespace {

// A 320 x 200 picture on a 4:3 screen: 320 x 240 in square pixels.
constexpr int aspect_width = 4;
constexpr int aspect_height = 3;
// Screenshots at 1600 x 1200: five device pixels across each dot and three down
// each scan line, so the 4:3 picture stays sharp.
constexpr int screenshot_width = 1600;

std::optional<KeyStroke> key_for_event(const SDL_KeyboardEvent& key) {
  std::uint8_t make = pc_make_code(key.keysym.scancode);
  if (make == 0) return std::nullopt;
  bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  std::uint8_t plain = character_for_scan_code(make, false, false);
  bool letter = plain >= 'a' && plain <= 'z';
  if ((key.keysym.mod & KMOD_CAPS) && letter) shift = !shift;  // Caps Lock shifts letters only
  return KeyStroke{make, character_for_scan_code(make, shift, ctrl)};
}

// OpenGL drawn by the CPU (Mesa's llvmpipe and softpipe, as on a virtual display)
// costs far more than SDL's own software renderer for the same picture.
bool renders_on_the_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") == std::string_view::npos) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned gl_renderer = 0x1F01;
  const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
  if (!name) return false;
  std::string_view renderer_name(reinterpret_cast<const char*>(name));
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (renderer_name.find(software) != std::string_view::npos) return true;
  }
  return false;
}

// Black wherever the picture is not: the bars beside or above and below it, and
// the inspector's column (which it covers). Cheaper than clearing the whole output
// first on a renderer that fills on the CPU.
void fill_around(SDL_Renderer* renderer, int width, int height, const SDL_Rect& picture) {
  const int right = picture.x + picture.w, bottom = picture.y + picture.h;
  const SDL_Rect bars[] = {{0, 0, width, picture.y},
                           {0, bottom, width, height - bottom},
                           {0, picture.y, picture.x, picture.h},
                           {right, picture.y, width - right, picture.h}};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
  }
}

// Xlib's handlers take no data of ours: the window host of the run is found here,
// set for its life, as only one is made at a time.
std::atomic<WindowHost*> host_of_the_display{nullptr};
std::atomic<bool> display_connection_lost{false};
std::atomic<bool> display_refused{false};

struct XlibDisplay;  // Xlib's Display, only passed through
// The head of Xlib's XErrorEvent, as its header lays it out.
struct XlibErrorEvent {
  int type;
  XlibDisplay* display;
  unsigned long resource_id;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
using XlibErrorText = int (*)(XlibDisplay*, int, char*, int);
std::atomic<XlibErrorText> xlib_error_text{nullptr};

// The end of a process whose display went away with no run to finish.
[[noreturn]] void exit_display_lost() {
  constexpr std::string_view message = "dravel: the display went away\n";
  const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
  (void)written;
  _exit(front_end_failure_status);
}

// Xlib calls this on the thread that found the connection gone, and ends the
// process itself if it returns.
int on_display_connection_lost(XlibDisplay*) {
  display_connection_lost = true;
  if (WindowHost* host = host_of_the_display.load()) host->display_went_away();
  exit_display_lost();
}

// A request the display refused that SDL did not expect (the window destroyed by
// another client): the run ends as if the window were closed, with status 1. The
// connection still works, so the handler may return.
int on_display_error(XlibDisplay* display, XlibErrorEvent* error) {
  display_refused = true;
  char text[160] = "";
  if (const XlibErrorText error_text = xlib_error_text.load())
    error_text(display, error->error_code, text, sizeof text);
  if (WindowHost* host = host_of_the_display.load()) host->display_failed(text);
  return 0;
}

// Without handlers of ours Xlib ends the process at once when the display goes
// away (the X server ended, the window's client killed) or refuses a request,
// leaving the terminal raw and the files unfinished. Xlib is the one SDL loaded,
// found by its name.
void handle_display_failures() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using LostHandler = int (*)(XlibDisplay*);
  using SetLostHandler = LostHandler (*)(LostHandler);
  using ErrorHandler = int (*)(XlibDisplay*, XlibErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  xlib_error_text = reinterpret_cast<XlibErrorText>(dlsym(xlib, "XGetErrorText"));
  if (auto set_handler = reinterpret_cast<SetLostHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
    set_handler(on_display_connection_lost);
  }
  if (auto set_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) {
    set_handler(on_display_error);
  }
  dlclose(xlib);  // SDL keeps it loaded
}

}  // namespace

WindowHost::Display::Display() {
  // The stop signals are ours: Ctrl-C must end the run along its stop order.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driver_chosen && !std::getenv("WAYLAND_DISPLAY")) {
    // No desktop: only the console's own display could still show the window. An
    // X display alone: X only, or a display that does not answer would be tried
    // as a Wayland one too, which prints its own complaint.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") ? "x11" : "KMSDRM");
  }
  std::string problem;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    problem = SDL_GetError();
  } else if (!driver_chosen && (std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen" ||
                                std::string_view(SDL_GetCurrentVideoDriver()) == "dummy")) {
    // SDL falls back to drawing nowhere; nobody would see the show.
    problem = "no desktop to show a window on";
    SDL_Quit();
  }
  // The toolkit's own words name its drivers, which mean nothing to the user.
  if (!problem.empty()) {
    const char* display = std::getenv("DISPLAY");
    throw std::runtime_error(display ? "cannot open the display \"" + std::string(display) +
                                           "\": set DISPLAY to a running desktop's or use --headless"
                                     : "no display: set DISPLAY or use --headless");
  }
  handle_display_failures();
}

WindowHost::Display::~Display() {
  // A lost connection is held locked by the thread that met the loss; after a
  // refusal SDL would put Xlib's own handler back, which ends the process at the
  // next error of the same kind.
  if (!display_connection_lost && !display_refused) SDL_Quit();
}

WindowHost::WindowHost(const Display&, WindowSettings settings, RunConsole& console, Capture& capture)
    : settings_(settings), console_(console), capture_(capture), audio_(AudioPath::rate_hz) {
  wake_event_ = SDL_RegisterEvents(1);
  if (!audio_.available()) {
    console_.note("dravel: no sound device (" + audio_.problem() + "); the show goes on silently");
  }
  window_thread_ = std::this_thread::get_id();
  host_of_the_display = this;
}

WindowHost::~WindowHost() {
  close_window();
  host_of_the_display = nullptr;
}

void WindowHost::run(const std::function<void()>& program, const std::function<void()>& display_lost) {
  display_lost_ = display_lost;
  waker_ = std::thread([this] { post_wakes(); });
  emulation_ = std::thread([&] {
    program();
    {
      std::lock_guard lock(mutex_);
      program_ended_ = true;
    }
    changed_.notify_all();
    wake_main_thread();
  });

  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return window_wanted_ || program_ended_; });
  }
  bool ended;
  {
    std::lock_guard lock(mutex_);
    ended = program_ended_;
  }
  if (!ended && !open_window()) {
    request_stop(front_end_failure_status, std::string("cannot open the window: ") + SDL_GetError());
  }
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (program_ended_) break;
    }
    // Sleep until the next present, or, with nothing to show, until an event (a new
    // frame wakes us too).
    int timeout_ms = 250;
    auto now = std::chrono::steady_clock::now();
    if (window_ && (redraw_ || something_to_show())) {
      timeout_ms =
          next_present_ > now ? int(std::chrono::ceil<std::chrono::milliseconds>(next_present_ - now).count()) : 0;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) {
      handle_event(event);
      while (SDL_PollEvent(&event)) handle_event(event);
    }
    if (window_ && std::chrono::steady_clock::now() >= next_present_) render();
  }
  emulation_.join();
  {
    std::lock_guard lock(waker_mutex_);
    waker_stopping_ = true;
  }
  waker_changed_.notify_one();
  if (display_connection_lost) {
    waker_.detach();  // held where it met the loss
  } else {
    waker_.join();
  }
  close_window();
}

void WindowHost::display_failed(const std::string& error) {
  request_stop(front_end_failure_status, "the display refused the window" + (error.empty() ? "" : " (" + error + ")"));
}

void WindowHost::display_went_away() {
  request_stop(front_end_failure_status, "the display went away");
  // Any other thread that met the loss (the waker) stays where it is.
  if (std::this_thread::get_id() != window_thread_) {
    for (;;) pause();
  }
  if (emulation_.joinable()) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return program_ended_; });
    }
    emulation_.join();
  }
  if (display_lost_) display_lost_();
  exit_display_lost();
}

bool WindowHost::open_window() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Three times 320 across (960 x 720, or 960 x 800 at whole factors), or twice
  // on a small desktop.
  int columns = 3;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && (desktop.w < 960 || desktop.h < 800 + 64)) columns = 2;
  int width = columns * Frame::width;
  int height = settings_.integer_scale ? (columns - 1) * Frame::height : width * aspect_height / aspect_width;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(window_title(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, Frame::width, Frame::width * aspect_height / aspect_width);

  // The best renderer the driver offers, then without vsync, then software.
  const Uint32 attempts[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, SDL_RENDERER_ACCELERATED,
                             SDL_RENDERER_SOFTWARE};
  bool software_only = false;
  for (Uint32 renderer_flags : attempts) {
    if (software_only && renderer_flags != SDL_RENDERER_SOFTWARE) continue;
    renderer_ = SDL_CreateRenderer(window_, -1, renderer_flags);
    if (!renderer_) continue;
    if (renderer_flags != SDL_RENDERER_SOFTWARE && renders_on_the_cpu(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's pixels without OpenGL too
      software_only = true;
      continue;
    }
    if (make_texture(Frame::width, Frame::height)) break;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!texture_) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  scale_here_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The software renderer claims vsync, but its present never waits for the display.
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !scale_here_;
  SDL_DisplayMode mode{};
  int refresh_hz = 60;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0) {
    refresh_hz = mode.refresh_rate;
  }
  refresh_period_ =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) / refresh_hz;
  inspector_ = make_inspector(window_, renderer_, feed_, time_);
  redraw_ = true;
  render();
  return true;
}

void WindowHost::close_window() {
  inspector_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowHost::handle_event(const SDL_Event& event) {
  if (inspector_ && inspector_->handle_event(event)) {
    redraw_ = true;
    return;
  }
  switch (event.type) {
    case SDL_QUIT: request_stop(window_closed_status, ""); return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) request_stop(window_closed_status, "");
      redraw_ = true;
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_KeyboardEvent& key = event.key;
      bool pressed = event.type == SDL_KEYDOWN;
      if (key.keysym.scancode == SDL_SCANCODE_F12) {
        if (pressed && !key.repeat) save_screenshot();
        return;
      }
      if (key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)) {
        if (pressed && !key.repeat) {
          bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
      }
      if (key.repeat) return;
      if (key.keysym.scancode == SDL_SCANCODE_ESCAPE && time_.paused()) {
        // The paused PC reads no key: Esc ends the show now, as closing the window does.
        if (pressed) request_stop(window_closed_status, "");
        return;
      }
      if (auto stroke = key_for_event(key)) {
        std::lock_guard lock(mutex_);
        keys_.push_back(KeyEvent{*stroke, pressed});
      }
      return;
    }
    default:
      if (event.type == wake_event_) wake_pending_ = false;
  }
}

// A fresh frame, or, while the frames keep coming, the one expected by the next
// present: then this thread looks at the display's beat and needs no wake for each
// frame (each a round trip through the display server). Once a present finds no
// new frame, the next frame sent wakes it.
bool WindowHost::something_to_show() {
  if (inspector_ && inspector_->wants_redraw()) return true;
  std::lock_guard lock(mutex_);
  wake_for_frame_ = !latest_fresh_ && !frames_coming_;
  return !wake_for_frame_;
}

void WindowHost::render() {
  bool fresh = false;
  {
    std::lock_guard lock(mutex_);
    if (latest_fresh_) {
      copy_lines(*latest_, *shown_, lines_changed_);
      shown_->graphics = latest_->graphics;
      stale_lines_ |= lines_changed_;
      lines_changed_.reset();
      latest_fresh_ = false;
      fresh = true;
    }
  }
  int column = 0;  // the inspector's, at the right
  frames_coming_ = fresh;
  if (!fresh && !redraw_ && !(inspector_ && inspector_->wants_redraw())) return;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (inspector_) column = inspector_->column_width(width);
  redraw_ = false;
  // Centred in what the column leaves: the window grows for the column as much up
  // as down, so the picture stays where it was.
  const PictureArea p = picture_area(width - column, height, settings_.integer_scale);
  SDL_Rect area{p.x, p.y, p.width, p.height};
  if (shown_->graphics && fit_texture(area.w, area.h)) {
    upload_stale_lines();
    fill_around(renderer_, width, height, area);
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (inspector_) inspector_->render(width, height, column);
  SDL_RenderPresent(renderer_);  // with vsync: waits for the display's next refresh
  if (!vsync_) {
    // On the display's beat; after a pause in the frames, a new beat from now.
    auto now = std::chrono::steady_clock::now();
    next_present_ = now - next_present_ < refresh_period_ ? next_present_ + refresh_period_ : now + refresh_period_;
  }
}

// The texture for a picture of `width` x `height` device pixels: that size when
// scaled here (made anew when the window's size changes), else the frame's.
bool WindowHost::fit_texture(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!scale_here_) {
    width = Frame::width;
    height = Frame::height;
  }
  if (texture_ && width == texture_width_ && height == texture_height_) return true;
  return make_texture(width, height);
}

bool WindowHost::make_texture(int width, int height) {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  texture_width_ = width;
  texture_height_ = height;
  texture_dots_ = nearest_dots(Frame::width, width);
  texture_lines_ = nearest_dots(Frame::height, height);
  stale_lines_.set();  // a new texture holds nothing yet
  return texture_ != nullptr;
}

// Each run of texture rows that show stale scan lines is locked as one band and
// written whole (a locked band's old pixels are not to be relied on).
void WindowHost::upload_stale_lines() {
  const std::size_t row_bytes = std::size_t(texture_width_) * sizeof(std::uint32_t);
  auto stale = [&](int row) { return stale_lines_[std::size_t(texture_lines_[std::size_t(row)])]; };
  for (int row = 0; row < texture_height_;) {
    if (!stale(row)) {
      ++row;
      continue;
    }
    int end = row + 1;
    while (end < texture_height_ && stale(end)) ++end;
    const SDL_Rect band{0, row, texture_width_, end - row};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &band, &pixels, &pitch) == 0) {
      for (int r = row; r < end; ++r) {
        auto* out = static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(r - row) * pitch;
        const int line = texture_lines_[std::size_t(r)];
        if (r > row && line == texture_lines_[std::size_t(r - 1)]) {
          std::memcpy(out, out - pitch, row_bytes);  // the same scan line again
          continue;
        }
        std::span<const std::uint32_t> dots = scan_line(*shown_, line);
        auto* pixel = reinterpret_cast<std::uint32_t*>(out);
        for (int dot : texture_dots_) *pixel++ = dots[std::size_t(dot)];
      }
      SDL_UnlockTexture(texture_);
    }
    row = end;
  }
  stale_lines_.reset();
}

void WindowHost::save_screenshot() {
  static_assert(screenshot_width * aspect_height % aspect_width == 0);
  std::error_code error;
  std::filesystem::path directory = std::filesystem::current_path(error);
  std::filesystem::path file;
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "dravel-%04d.png", n);
    file = directory / name;
    if (!std::filesystem::exists(file, error)) break;
  }
  std::string note;
  try {
    write_png_4_3(file, *shown_, screenshot_width);
    note = "dravel: screenshot saved to " + file.string();
  } catch (const std::exception& e) {
    note = std::string("dravel: screenshot not saved: ") + e.what();
  }
  std::lock_guard lock(mutex_);
  notes_.push_back(note);
}

void WindowHost::request_stop(int status, std::string reason) {
  std::lock_guard lock(mutex_);
  if (stop_requested_) return;
  stop_status_ = status;
  stop_reason_ = std::move(reason);
  stop_requested_ = true;
}

void WindowHost::wake_main_thread() {
  if (wake_pending_.exchange(true)) return;
  {
    std::lock_guard lock(waker_mutex_);
    wake_wanted_ = true;
  }
  waker_changed_.notify_one();
}

void WindowHost::post_wakes() {
  std::unique_lock lock(waker_mutex_);
  for (;;) {
    waker_changed_.wait(lock, [&] { return wake_wanted_ || waker_stopping_; });
    if (waker_stopping_) return;
    wake_wanted_ = false;
    lock.unlock();
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
    lock.lock();
  }
}

}  // namespace dravel
