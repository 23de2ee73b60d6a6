#pragma once

namespace dravel {

// A window's client area, or a display's usable area, in window coordinates.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// What the desktop draws around a window's client area.
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Where the window goes when a column `column` wide, which would be `column_height`
// tall, opens at its right: the window widens by the column and grows to that
// height, as much above as below, so that the picture centred beside the column
// stays where it was as far as the display's usable area allows, and moves back
// into it where it would leave it. Where even that area is too narrow or too low,
// the window takes all of it, and the picture, which gets what the column leaves,
// shrinks.
WindowRect place_with_column(const WindowRect& window, int column, int column_height, const WindowRect& usable,
                             const WindowFrame& frame);

// Whether a column `column` wide leaves room beside it for the smallest useful
// picture, 320 x 240, in the display's usable area.
bool column_fits(int column, const WindowRect& usable, const WindowFrame& frame);

}  // namespace dravel
