#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/runs/show_survey.hpp"

namespace dravel {

struct MachineSnapshot;
class TimeControl;

// The show's state (frame and virtual time, how time goes, scene, note count and
// what the scene waits for) and below it, always in the same place, the time
// controls: pause, one frame, slow motion and a scrubber over the whole run with
// the scene starts marked. `scale`: the text's, which the marks follow.
struct Scrubber {
  std::uint64_t frame = 0;  // where it stands while held
  bool held = false;
};
// `text_line`: the text's size, a line of the state.
void draw_show_panel(const MachineSnapshot& snapshot, const std::optional<ShowSurvey>& survey, TimeControl& time,
                     Scrubber& scrubber, float scale, const std::string& text_line);

}  // namespace dravel
