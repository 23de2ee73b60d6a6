#pragma once

struct SDL_Window;

namespace dravel {

// The density of the display `window` is on, in dots per inch of the window's own
// coordinates (`pixels_per_unit` device pixels each): the X desktop's Xft.dpi,
// which its toolkits scale their text by, else what SDL reads of the monitor,
// else the size the X server reports for its screen, else 96, a plain desktop's.
float display_dots_per_inch(SDL_Window* window, float pixels_per_unit);

}  // namespace dravel
