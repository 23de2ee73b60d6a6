#include "host/window/inspector/display_density.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace dravel {
namespace {

constexpr float plain_dots_per_inch = 96;

#if defined(DRAVEL_X11) && defined(SDL_VIDEO_DRIVER_X11)
// Xft.dpi from the resources the desktop put on the root window, lines of
// "name:\tvalue"; 0 where it set none.
float xft_dots_per_inch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  const char* resources = XResourceManagerString(info.info.x11.display);
  if (!resources) return 0;
  constexpr std::string_view name = "Xft.dpi:";
  for (std::string_view rest(resources); !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.starts_with(name)) continue;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    float dots = 0;
    std::from_chars(line.data(), line.data() + line.size(), dots);
    return dots;
  }
  return 0;
}

// The X screen's size as the server reports it (a virtual display's -dpi, say),
// where the outputs report none; 0 without one.
float x_screen_dots_per_inch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  Display* display = info.info.x11.display;
  const int screen = DefaultScreen(display);
  const int millimetres = DisplayWidthMM(display, screen);
  constexpr float millimetres_per_inch = 25.4f;
  return millimetres > 0 ? float(DisplayWidth(display, screen)) * millimetres_per_inch / float(millimetres) : 0;
}
#else
float xft_dots_per_inch(SDL_Window*) { return 0; }
float x_screen_dots_per_inch(SDL_Window*) { return 0; }
#endif

}  // namespace

float display_dots_per_inch(SDL_Window* window, float pixels_per_unit) {
  if (const float xft = xft_dots_per_inch(window); xft > 0) return xft;
  float diagonal = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) == 0 && diagonal > 0)
    return diagonal / pixels_per_unit;
  if (const float screen = x_screen_dots_per_inch(window); screen > 0) return screen / pixels_per_unit;
  return plain_dots_per_inch;
}

}  // namespace dravel
