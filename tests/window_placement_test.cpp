#include "host/window/window_placement.hpp"

#include <gtest/gtest.h>

namespace dravel {

void PrintTo(const WindowRect& r, std::ostream* out) { *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y; }

namespace {

// The window at three times 320 across (or twice on a small desktop), centred as
// it opens, and the inspector's column of 560 x 800 opening at its right.
TEST(WindowPlacement, TheColumnOpensOnTheScreen) {
  const struct {
    const char* what;
    WindowRect window, usable;
    WindowFrame frame;
    WindowRect placed;
  } cases[] = {
      {"room to the right: the window widens, and grows as much up as down",
       {720, 152, 960, 720},
       {0, 0, 2400, 1024},
       {},
       {720, 112, 1520, 800}},
      {"1920 x 1080: 80 pixels short at the right, the window moves left",
       {480, 180, 960, 720},
       {0, 0, 1920, 1080},
       {},
       {400, 140, 1520, 800}},
      {"1280 x 800: left and up, the whole screen's height",
       {320, 160, 640, 480},
       {0, 0, 1280, 800},
       {},
       {80, 0, 1200, 800}},
      {"1024 x 768: the whole screen; the picture gets what the column leaves",
       {192, 144, 640, 480},
       {0, 0, 1024, 768},
       {},
       {0, 0, 1024, 768}},
      {"a panel at the top and a frame around the window stay clear",
       {320, 160, 640, 480},
       {0, 32, 1280, 768},
       {24, 2, 2, 2},
       {78, 56, 1200, 742}},
      {"a second display to the right of the first",
       {2600, 100, 960, 720},
       {1920, 0, 1920, 1080},
       {},
       {2320, 60, 1520, 800}},
      {"a window taller than the column keeps its height",
       {0, 0, 960, 1000},
       {0, 0, 2400, 1200},
       {},
       {0, 0, 1520, 1000}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_with_column(c.window, 560, 800, c.usable, c.frame), c.placed) << c.what;
  }
}

// The largest text size is the one whose column still leaves a 320 pixels wide
// picture beside it: on 1280 x 800, 1.5 (840 pixels) but not 1.75 (980).
TEST(WindowPlacement, AColumnFitsWhereAPictureOf320StillDoes) {
  EXPECT_TRUE(column_fits(840, {0, 0, 1280, 800}, {}));
  EXPECT_FALSE(column_fits(980, {0, 0, 1280, 800}, {}));
  EXPECT_TRUE(column_fits(960, {0, 0, 1280, 800}, {}));
  EXPECT_FALSE(column_fits(960, {0, 0, 1280, 800}, {0, 1, 0, 1}));
}

}  // namespace
}  // namespace dravel
