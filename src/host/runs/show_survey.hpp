#pragma once

#include <cstdint>
#include <vector>

#include "host/runs/run_input.hpp"

namespace dravel {

struct MachineConfig;

// The course of a whole run, from a replay of its input to the end.
struct ShowSurvey {
  std::vector<std::uint64_t> scene_starts;
  std::uint64_t frames = 0;  // the run's length
};

// Replays `input` from power-on to the program's end, headless and silent (about
// half a second for the whole show). Keys sent later than the input knows of can
// change the course only from there on.
ShowSurvey survey_show(const MachineConfig& config, RunInput input);

}  // namespace dravel
