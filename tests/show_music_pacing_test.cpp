// The shipped module against the show's timeline. The show does not adapt to the
// music: it counts the rows on which channel 1 starts a note and moves on at fixed
// counts (1 per title line, 34 for the scroller, 8 for the phone list, 12 with
// channel 2's level at 0 for the credits). These tests walk the module's rows with
// the player's timing (a row lasts speed x 20 ms of output samples, at the rate the
// timer's integer divisor really gives) and play the timeline against it, frame by
// frame at the VGA's 70.086 Hz, for every rate of the menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data_file_reader.hpp"
#include "show/show_data.hpp"

namespace dravel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The player's notes: C-1 to A#-3 (B-3, period 113, is not among them).
constexpr std::array<int, 35> note_periods{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120};

bool is_note(int period) { return std::find(note_periods.begin(), note_periods.end(), period) != note_periods.end(); }

constexpr double frame_s = 800.0 * 449.0 / 25175000.0;

struct Cell {
  int period = 0, sample = 0, effect = 0, param = 0;
};

struct Module {
  Bytes file;
  int song_length() const { return file[950]; }
  int order(int position) const { return file[952 + position]; }
  int volume(int sample) const { return file[20 + 30 * (sample - 1) + 25]; }
  Cell cell(int pattern, int row, int channel) const {
    const std::uint8_t* c = &file[1084 + pattern * 1024 + row * 16 + channel * 4];
    return {(c[0] & 0x0F) << 8 | c[1], (c[0] & 0xF0) | c[2] >> 4, c[2] & 0x0F, c[3]};
  }
};

// What the show sees of one row.
struct Row {
  double start_s = 0;
  bool counted_note = false;  // channel 1 starts a note
  int channel2_level = -1;    // channel 2's volume word set on this row, -1 if not
};

struct Timing {
  int rate_khz;
  int divisor;
};
constexpr std::array<Timing, 7> timings{{{7, 170}, {8, 149}, {10, 119}, {14, 85}, {16, 74}, {20, 59}, {25, 47}}};

// The rows of `passes` passes through the song, as the sequencer plays them.
std::vector<Row> play_rows(const Module& m, Timing timing, int passes, double& song_s) {
  const double rate_hz = 1193180.0 / timing.divisor;
  std::vector<Row> rows;
  double t = 0;
  int speed = 6, channel2_sample = 0;
  for (int pass = 0; pass < passes; ++pass) {
    for (int position = 0; position < m.song_length(); ++position) {
      for (int row = 0; row < 64; ++row) {
        Row r;
        bool pattern_break = false;
        for (int channel = 0; channel < 4; ++channel) {
          const Cell c = m.cell(m.order(position), row, channel);
          if (c.effect == 0xF) speed = c.param;
          if (c.effect == 0xD) pattern_break = true;
          if (channel == 1) r.counted_note = is_note(c.period);
          if (channel == 2) {
            if (c.sample) channel2_sample = c.sample;
            if (is_note(c.period)) r.channel2_level = m.volume(channel2_sample);
            if (c.effect == 0xC) r.channel2_level = c.param;
          }
        }
        r.start_s = t;
        rows.push_back(r);
        t += speed * 20.0 * timing.rate_khz / rate_hz;
        if (pattern_break) break;
      }
    }
    if (pass == 0) song_s = t;
  }
  return rows;
}

std::vector<double> counted_notes(const std::vector<Row>& rows) {
  std::vector<double> times;
  for (const Row& r : rows) {
    if (r.counted_note) times.push_back(r.start_s);
  }
  return times;
}

int notes_in(const std::vector<double>& notes, double after_s, double until_s) {
  return int(std::count_if(notes.begin(), notes.end(), [&](double t) { return t > after_s && t <= until_s; }));
}

class ShowMusicPacing : public testing::Test {
 protected:
  void SetUp() override {
    module.file = test::read_data_file("Dravel.005");
    ASSERT_GT(module.file.size(), 1084u);
    ASSERT_EQ(std::string(module.file.begin() + 1080, module.file.begin() + 1084), "M.K.");
  }
  Module module;
};

TEST_F(ShowMusicPacing, PlaysOnlyWhatThePlayerKnows) {
  int patterns = 0;
  for (int p = 0; p < module.song_length(); ++p) patterns = std::max(patterns, module.order(p) + 1);
  ASSERT_GE(module.file.size(), 1084u + patterns * 1024u);
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const Cell c = module.cell(p, row, channel);
        EXPECT_TRUE(c.period == 0 || is_note(c.period)) << "pattern " << p << " row " << row << " period " << c.period;
        // Speed 6 and cuts to volume 0 only: the timing model knows nothing else.
        EXPECT_TRUE(c.effect == 0 || (c.effect == 0xF && c.param == 6) || (c.effect == 0xC && c.param == 0))
            << "pattern " << p << " row " << row;
        EXPECT_GE(c.sample, 0);
        EXPECT_LE(c.sample, 31);
      }
    }
  }
}

TEST_F(ShowMusicPacing, TimelineRunsToItsEndAtEveryRate) {
  for (const Timing timing : timings) {
    SCOPED_TRACE("rate " + std::to_string(timing.rate_khz) + " kHz");
    double song_s = 0;
    const std::vector<Row> rows = play_rows(module, timing, 2, song_s);
    const std::vector<double> notes = counted_notes(rows);
    ASSERT_GT(notes.size(), 67u);
    EXPECT_GE(song_s, 120.0);
    EXPECT_LE(song_s, 180.0);

    // Title: the first line is up as playback starts; notes 1 to 13 bring the rest.
    double line_shown_s = 0;
    for (int n = 0; n < 13; ++n) {
      EXPECT_GE(notes[n] - line_shown_s, 1.5) << "title line " << n + 1;
      EXPECT_LE(notes[n] - line_shown_s, 3.0) << "title line " << n + 1;
      line_shown_s = notes[n];
    }
    const double fade_start_s = notes[12];

    // Scroller: after the 302-frame fade and the scene's set-up (up to 0.1 s), the
    // count since the last title line must still be below 34; the 34th (note 47)
    // ends the scene, and stays in the counter for a few frames so a frame sees it.
    for (double setup_s : {0.0, 0.1}) {
      const double scroller_start_s = fade_start_s + 302 * frame_s + setup_s;
      EXPECT_LT(notes_in(notes, fade_start_s, scroller_start_s), 34);
      EXPECT_GE((notes[46] - scroller_start_s) / frame_s, 949 * 8) << "the whole scroll text has entered";
    }
    EXPECT_GT(notes[47] - notes[46], 3 * frame_s);

    // Phone list: reset at its start; fewer than 8 notes in the 120-frame reveal
    // (and the picture copy before it); the 8th after the start (note 55) ends it.
    const double phone_start_s = notes[46] + frame_s;
    EXPECT_LT(notes_in(notes, notes[46], phone_start_s + 121 * frame_s + 0.1), 8);
    EXPECT_GE(notes[54] - (phone_start_s + 121 * frame_s), 4.0) << "the list stays up long enough to read";
    const double wait_end_s = notes[54];

    // Credits: after the 120-frame hide and 63-frame dimming, once per frame the
    // levels sink by one; the scene ends when the count since the wait is 12 and
    // channel 2's level is 0 in the same frame.
    for (double setup_s : {0.0, 0.1}) {
      const double credits_start_s = wait_end_s + 183 * frame_s + setup_s;
      int level = 0;
      std::size_t next_row = 0;
      for (; next_row < rows.size() && rows[next_row].start_s <= credits_start_s; ++next_row) {
        if (rows[next_row].channel2_level >= 0) level = rows[next_row].channel2_level;
      }
      double end_s = -1;
      for (double t = credits_start_s; t < 2 * song_s && end_s < 0; t += frame_s) {
        for (; next_row < rows.size() && rows[next_row].start_s <= t; ++next_row) {
          if (rows[next_row].channel2_level >= 0) level = rows[next_row].channel2_level;
        }
        level = std::max(0, level - 1);
        const int count = notes_in(notes, wait_end_s, t);
        ASSERT_LE(count, 12) << "the 12th note passed while channel 2 still sounded";
        if (count == 12 && level == 0) end_s = t;
      }
      ASSERT_GE(end_s, 0);
      EXPECT_GE(notes[66] - credits_start_s, 8.0) << "the credits stay up long enough to read";
      EXPECT_LT(end_s - notes[66], 2 * frame_s) << "the credits end on the 12th note";
      EXPECT_LT(end_s + 60 * frame_s, song_s) << "the fade-out ends before the song starts again";
      if (timing.rate_khz == 8 && setup_s == 0) {
        std::printf("title notes at");
        for (int n = 0; n < 13; ++n) std::printf(" %.2f", notes[n]);
        std::printf(" s\nfade %.2f s, %d notes in it; scroller %.2f to %.2f s (%.0f characters)\n", fade_start_s,
                    notes_in(notes, fade_start_s, fade_start_s + 302 * frame_s), fade_start_s + 302 * frame_s,
                    notes[46], (notes[46] - fade_start_s - 302 * frame_s) / frame_s / 8);
        std::printf("phone %.2f to %.2f s, %d notes in the reveal; credits %.2f to %.2f s; song %.2f s\n", notes[46],
                    notes[54], notes_in(notes, notes[46], phone_start_s + 121 * frame_s), credits_start_s, end_s,
                    song_s);
      }
    }
  }
}

// Another player reads the module as a four-channel one of the expected length.
TEST_F(ShowMusicPacing, LoadsInAnotherPlayer) {
  if (std::system("command -v xmp >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmp is not installed";
  const std::string command = "xmp --load-only " + std::string(DRAVEL_DATA_DIR) + "/Dravel.005 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string output;
  for (int c = std::fgetc(pipe.get()); c != EOF; c = std::fgetc(pipe.get())) output += char(c);
  EXPECT_NE(output.find("M.K."), std::string::npos) << output;
  EXPECT_NE(output.find("Channels     : 4"), std::string::npos) << output;
  EXPECT_NE(output.find("Duration     : 2min"), std::string::npos) << output;
}

}  // namespace
}  // namespace dravel
