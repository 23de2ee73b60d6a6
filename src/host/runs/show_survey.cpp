#include "host/runs/show_survey.hpp"

#include <exception>
#include <memory>

#include "host/runs/pc_keys.hpp"
#include "host/runs/replaying_host.hpp"
#include "platform/machine.hpp"
#include "show/entry_point.hpp"

namespace dravel {

ShowSurvey survey_show(const MachineConfig& config, RunInput input) {
  ReplayingHost host(input, nullptr, 0, false);
  auto pc = std::make_unique<Machine>(config, host);
  if (input.esc_at_frame()) press_esc_at_frame(*pc, *input.esc_at_frame());
  try {
    dravel_entry_point(*pc);
  } catch (const ProgramTerminated&) {
  } catch (const RunStopped&) {
  } catch (const std::exception&) {
    // The course up to the failure is still the run's.
  }
  return {host.scenes().scene_starts(), pc->frame_number()};
}

}  // namespace dravel
