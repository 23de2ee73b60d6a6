#pragma once

#include <vector>

namespace dravel {

struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// Where the 320 x 400 scan lines go in an output of `width` x `height` device
// pixels, centred: as large as fits at 4:3 (the 320 x 200 modes' tall pixels), or,
// with `integer_scale`, at whole factors only: as many device rows per scan line
// as fit and the whole number of columns per dot nearest to 4:3 (5/3 of the rows)
// that fits. An output too small for whole factors gets the 4:3 fit.
PictureArea picture_area(int width, int height, bool integer_scale);

// The dot (or scan line) shown by each of `pixels` device pixels when `dots` are
// stretched over them, nearest: steps of dots / pixels in 16.16 fixed point from
// half a step in, which is how SDL's software renderer samples, so that a picture
// scaled with these looks pixel for pixel like one the renderer scales.
std::vector<int> nearest_dots(int dots, int pixels);

}  // namespace dravel
