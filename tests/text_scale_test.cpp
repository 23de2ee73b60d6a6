#include "host/window/text_scale.hpp"

#include <gtest/gtest.h>

namespace dravel {
namespace {

TEST(TextScale, FollowsTheDensityInQuarters) {
  const struct {
    float dots_per_inch, scale;
  } cases[] = {{96, 1}, {100, 1}, {72, 1}, {120, 1.25f}, {144, 1.5f}, {192, 2}, {168, 1.75f}, {288, 3}};
  for (const auto& c : cases) EXPECT_EQ(scale_for_density(c.dots_per_inch), c.scale) << c.dots_per_inch;
}

TEST(TextScale, StepsUpAndDownAndStopsAtTheEnds) {
  EXPECT_EQ(zoomed_scale(1, 1), 1.125f);
  EXPECT_EQ(zoomed_scale(1, -1), 0.875f);
  EXPECT_EQ(zoomed_scale(1.5f, 1), 1.75f);
  EXPECT_EQ(zoomed_scale(2.25f, 1), 2.5f) << "a density between the steps goes to the next";
  EXPECT_EQ(zoomed_scale(2.25f, -1), 2.f);
  EXPECT_EQ(zoomed_scale(3, 1), 3.f);
  EXPECT_EQ(zoomed_scale(0.75f, -1), 0.75f);
  EXPECT_EQ(zoomed_scale(3.5f, 1), 3.5f) << "a density beyond the largest step stays";
  EXPECT_EQ(zoomed_scale(3.5f, -1), 3.f);
}

}  // namespace
}  // namespace dravel
