/*
 * Checks the text and JSON descriptions of a module against what the real loader makes of it. A
 * ModuleBuilder song is written to a temporary directory and loaded through ModulePlayback, and
 * the resulting player data goes to the two formatting functions. The playing time is passed to
 * the text version separately, so no song has to be played.
 */
#include "host/programs/module_info.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/runs/module_playback.hpp"
#include "module_builder.hpp"
#include "temp_directory.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;

// A song of three positions over three patterns, with a looping sample, one that
// plays once and an empty slot between them.
ModuleBuilder three_position_song() {
  ModuleBuilder m;
  // The quotes must be escaped in JSON but not in the text, and the trailing spaces must be gone
  // from both.
  m.title = "Sunset \"grid\"   ";
  m.samples[0] = {.data = std::vector<std::int8_t>(64, 40), .name = "square", .volume = 48, .loop_length_words = 32};
  // Bytes 0x82 and 0xE9 are é and Θ in code page 437, so the expected output shows the conversion
  // to UTF-8.
  m.samples[2] = {.data = std::vector<std::int8_t>(300, -20), .name = "ramp \x82t\xE9", .volume = 64};
  m.song_length = 3;
  m.restart_position = 1;
  m.orders[0] = 0;
  m.orders[1] = 2;
  m.orders[2] = 1;
  m.orders[3] = 9;  // beyond the song: neither played nor counted
  return m;
}

// What the loader made of `module`.
class Loaded {
 public:
  explicit Loaded(const ModuleBuilder& module) {
    files_.write("SONG.MOD", module.bytes());
    playback_ = std::make_unique<ModulePlayback>(files_.path() / "SONG.MOD", SoundOutput::sound_blaster, 25);
    EXPECT_EQ(playback_->load(), 0);
  }
  // The reference comes from `playback_`, so the Loaded object must outlive its use.
  const PlayerData& player() const { return playback_->player(); }

 private:
  // Declared before `playback_` and so destroyed after it: the directory is still there while the
  // playback is torn down.
  testing::TempDirectory files_;
  std::unique_ptr<ModulePlayback> playback_;
};

TEST(ModuleInfoText, NamesTheSongAndTheSamplesThatHoldSoundWithLoopsOnlyWhereTheyLoop) {
  const Loaded loaded(three_position_song());
  // 125.5 seconds must show as 2:06; cutting off the fraction would give 2:05. The empty slot 2
  // has no line, but sample 3 keeps its number.
  EXPECT_EQ(module_info_text(loaded.player(), ticks_per_second * 125 + ticks_per_second / 2),
            "Sunset \"grid\": 3 positions of 3 patterns, 2:06 once through\n"
            "\n"
            " #  Sample    Bytes  Volume  Loop\n"
            " 1  square       64      48  0 to 64\n"
            " 3  ramp étΘ    300      64\n");
  EXPECT_NE(module_info_text(loaded.player(), std::nullopt).find("plays on without going back"), std::string::npos);
}

TEST(ModuleInfoText, SaysWhenNoSampleHoldsSoundAndWhenTheSongHasNoName) {
  ModuleBuilder m;
  m.title = "";
  const Loaded loaded(m);
  // Also covers the singular forms and a time under a minute.
  EXPECT_EQ(module_info_text(loaded.player(), ticks_per_second * 59),
            "(no name): 1 position of 1 pattern, 0:59 once through\n"
            "No sample holds sound.\n");
}

TEST(ModuleInfoJson, HoldsTheLoadersWholeTable) {
  const Loaded loaded(three_position_song());
  const std::string json = module_info_json(loaded.player());
  const std::string song = R"({"name":"Sunset \"grid\"","song_length":3,"restart_position":1,"pattern_count":3,)"
                           R"("orders":[0,2,1],"samples":[)";
  // Compares only the start of the JSON. The orders stop at the song length, so the 9 in the
  // fourth place must not appear.
  EXPECT_EQ(json.substr(0, song.size()), song);
  // Unlike the text, the JSON lists the empty slot. A sample that plays once has both loop ends at
  // its length, 300 here, and an empty one has both at 0.
  EXPECT_NE(json.find(R"({"number":1,"name":"square","length":64,"loop_start":0,"loop_end":64,"volume":48},)"
                      R"({"number":2,"name":"","length":0,"loop_start":0,"loop_end":0,"volume":64},)"
                      R"({"number":3,"name":"ramp étΘ","length":300,"loop_start":300,"loop_end":300,"volume":64},)"),
            std::string::npos)
      << json;
  // The closing brackets in the pattern show that slot 31 ends the list, though it is empty.
  EXPECT_NE(json.find(R"({"number":31,"name":"","length":0,"loop_start":0,"loop_end":0,"volume":64}]})"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace dravel
