// The snapshot as the page's inspector takes it: the decoders' words in JSON, any
// byte of a module's names escaped so that the text stays JSON.

#include "host/inspection/snapshot_json.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/inspection/machine_snapshot.hpp"

namespace dravel {
namespace {

TEST(SnapshotJson, WordsAndNumbersOfTheSnapshot) {
  auto s = std::make_unique<MachineSnapshot>();
  s->frame = 10000;
  s->scene_starts = {37, 2026};
  s->player.NoteCounter = 17;
  s->player.channels[2].sample = 2 * 4;  // entry 4: sample 5
  const char name[] = "a \"b\\c\x01\xe9";
  std::memcpy(&s->player.module_header[20 + 30 * 4], name, sizeof name - 1);
  s->pattern[16 * 5 + 4] = 13;  // row 5, channel 1: C-2

  const std::string json = snapshot_json(*s);
  EXPECT_NE(json.find("\"frame\":10000,"), std::string::npos);
  EXPECT_NE(json.find("\"scene\":\"scroller (scene 2 of 4, from frame 2026)\""), std::string::npos);
  EXPECT_NE(json.find("\"waits\":\"the scroller ends when the note count is 34: now 17\""), std::string::npos) << json;
  EXPECT_NE(json.find(R"("name":"a \"b\\c\u0001\u00e9")"), std::string::npos) << "escaped, byte for byte";
  EXPECT_NE(json.find(R"(["--- .. ...","C-2 .. ...","--- .. ...","--- .. ..."])"), std::string::npos);
  EXPECT_NE(json.find(R"("crtc":[{"index":0,"name":"horizontal total","value":0})"), std::string::npos);
}

}  // namespace
}  // namespace dravel
