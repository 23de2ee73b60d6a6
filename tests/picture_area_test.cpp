#include "host/window/picture_area.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dravel {
namespace {

TEST(PictureArea, FitsAtFourToThreeOrAtWholeFactors) {
  struct Case {
    int width, height;
    bool integer_scale;
    PictureArea expected;
  };
  const Case cases[] = {
      {960, 720, false, {0, 0, 960, 720}},      {1280, 720, false, {160, 0, 960, 720}},  // wide: bars left and right
      {800, 800, false, {0, 100, 800, 600}},                                             // tall: bars above and below
      {960, 800, true, {0, 0, 960, 800}},        // 3 columns a dot, 2 rows a scan line
      {1600, 1200, true, {0, 0, 1600, 1200}},    // 5 and 3: exactly 4:3
      {1920, 1080, true, {480, 140, 960, 800}},  // 2 rows a scan line: 3 columns a dot (nearest 3.3)
      {700, 1200, true, {30, 0, 640, 1200}},     // 3 rows want 5 columns; 2 is all that fits
      {600, 450, true, {0, 0, 600, 450}},        // too small for whole factors: the 4:3 fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.integer_scale ? " integer" : ""));
    PictureArea a = picture_area(c.width, c.height, c.integer_scale);
    EXPECT_EQ(a.x, c.expected.x);
    EXPECT_EQ(a.y, c.expected.y);
    EXPECT_EQ(a.width, c.expected.width);
    EXPECT_EQ(a.height, c.expected.height);
  }
}

TEST(NearestDots, SamplesAsTheSoftwareRendererDoes) {
  struct Case {
    int dots, pixels;
    std::vector<int> expected;  // the first pixels
  };
  const Case cases[] = {
      {320, 960, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}},        // three columns a dot
      {400, 720, {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6}},  // nine rows for five scan lines
      // Each centre falls on a boundary every third row: the lower scan line, as
      // the fixed point rounds down (centre sampling would give 0, 1, 1, 2, 3, 3).
      {400, 600, {0, 0, 1, 2, 2, 3}},
      {400, 240, {0, 2, 4, 5, 7, 9}},  // smaller: scan lines skipped
      {400, 400, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dots << " over " << c.pixels);
    std::vector<int> shown = nearest_dots(c.dots, c.pixels);
    ASSERT_EQ(int(shown.size()), c.pixels);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + std::ptrdiff_t(c.expected.size())), c.expected);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), c.dots - 1);  // the last pixel shows the last dot
  }
}

}  // namespace
}  // namespace dravel
