// What the window's module gives the programs (window_module.hpp).

#include "host/window/window_module.hpp"

#include "host/window/audio_output.hpp"
#include "host/window/window_host.hpp"

namespace dravel {
namespace {

std::unique_ptr<WindowDisplay> open_display() { return std::make_unique<WindowHost::Display>(); }

std::unique_ptr<WindowFrontEnd> make_window(const WindowDisplay& display, WindowSettings settings, RunConsole& console,
                                            Capture& capture) {
  // The cast is unchecked: `display` must be one that open_display made, since only its static
  // type is WindowDisplay.
  return std::make_unique<WindowHost>(static_cast<const WindowHost::Display&>(display), settings, console, capture);
}

std::unique_ptr<LiveSound> open_sound(int source_rate_hz) { return std::make_unique<AudioOutput>(source_rate_hz); }

}  // namespace
}  // namespace dravel

// extern "C" keeps the name unmangled, equal to window_module_symbol, and gives this const object
// external linkage; the functions follow the order of WindowModule's fields.
extern "C" __attribute__((visibility("default")))
const dravel::WindowModule dravel_window_module{dravel::open_display, dravel::make_window, dravel::open_sound};
