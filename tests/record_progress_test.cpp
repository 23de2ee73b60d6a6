#include "host/capture/record_progress.hpp"

#include <gtest/gtest.h>

namespace dravel {
namespace {

using std::chrono::milliseconds;

TEST(RecordProgress, SaysFramesOfAboutTheUsualAndTheTimeLeft) {
  struct Case {
    std::uint64_t frames;
    milliseconds elapsed;
    const char* text;
  };
  const Case cases[] = {
      {0, milliseconds(0), "recording: frame 0 of about 11700 (0%)"},
      {50, milliseconds(999), "recording: frame 50 of about 11700 (0%)"},  // too soon to tell the pace
      {2925, milliseconds(10'000), "recording: frame 2925 of about 11700 (25%), about 0:30 left"},
      {5850, milliseconds(61'000), "recording: frame 5850 of about 11700 (50%), about 1:01 left"},
      {11700, milliseconds(40'000), "recording: frame 11700 of about 11700 (100%), about 0:00 left"},
      {11756, milliseconds(40'500), "recording: frame 11756, past the usual length; 0:40 so far"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_progress_text(c.frames, 11'700, c.elapsed), c.text);
}

TEST(RecordProgress, RedrawsAtOnceThenFourTimesASecond) {
  RecordProgress progress(1000);
  const RecordProgress::Clock::time_point start{};
  EXPECT_EQ(progress.redraw(1, start), "recording: frame 1 of about 1000 (0%)");
  EXPECT_FALSE(progress.redraw(2, start + milliseconds(249)));
  EXPECT_EQ(progress.redraw(3, start + milliseconds(250)), "recording: frame 3 of about 1000 (0%)");
  EXPECT_FALSE(progress.redraw(4, start + milliseconds(400)));
  EXPECT_EQ(progress.redraw(500, start + milliseconds(2000)),
            "recording: frame 500 of about 1000 (50%), about 0:02 left");
}

}  // namespace
}  // namespace dravel
