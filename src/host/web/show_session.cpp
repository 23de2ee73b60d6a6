#include "host/web/show_session.hpp"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "host/inspection/machine_snapshot.hpp"
#include "host/runs/exit_status.hpp"
#include "platform/vga.hpp"
#include "platform/virtual_time.hpp"
#include "show/entry_point.hpp"

namespace dravel {
namespace {

constexpr std::string_view dos_prompt = "C:\\DRAVEL>dravel";

// What DOS leaves on the screen when it starts the program: the command line. The
// bytes go straight into text memory, which costs no virtual time, so the run stays
// the same as any other front end's.
void type_command_line(Machine& pc) {
  for (std::size_t i = 0; i < dos_prompt.size(); ++i)
    pc.memory.write8({text_screen_segment, std::uint16_t(2 * i)}, std::uint8_t(dos_prompt[i]));
  pc.memory.write8(bda_cursor_page0, 0);
  pc.memory.write8({bda_cursor_page0.segment, std::uint16_t(bda_cursor_page0.offset + 1)}, 1);
}

}  // namespace

ShowSession::ShowSession(RunInput input, std::uint64_t live_from)
    : input_(std::move(input)),
      live_from_(live_from),
      replay_(input_, &host_, live_from, true,
              [this](std::uint64_t, Machine& pc, const ReplayingHost&) {
                playing_.follow(read_player_data(pc));
                beam_.update(pc);
              }),
      pc_(std::make_unique<Machine>(machine_config(), replay_)) {
  // A replay is silent; the sound starts where the run is the page's.
  if (live_from == 0) pc_->audio.enable(true);
  type_command_line(*pc_);
}

MachineConfig ShowSession::machine_config() {
  MachineConfig config;
  config.data_directory = "/data";
  return config;
}

void ShowSession::run() {
  End end = run_program();
  host_.take_sound(*pc_);
  end_ = end;
}

// The dialogue asks for the device until one is chosen (OutputDevice is 0 until
// then), and then for the rate.
ShowSession::Question ShowSession::question() const {
  if (host_.stop() != PageHost::Stop::key_wait || host_.graphics()) return Question::none;
  return read_player_data(*pc_).OutputDevice == 0 ? Question::device : Question::rate;
}

std::int64_t ShowSession::frame() const {
  constexpr Ticks retrace_in_frame = Vga::retrace_start_line * ticks_per_line;
  const Ticks now = pc_->now();
  return now < retrace_in_frame ? -1 : std::int64_t((now - retrace_in_frame) / ticks_per_frame);
}

const MachineSnapshot& ShowSession::inspect() {
  playing_.follow(read_player_data(*pc_));  // at a retrace, before the run's own look at it
  take_snapshot(*pc_, std::uint64_t(std::max<std::int64_t>(frame(), 0)), playing_, waves_seen_, *snapshot_);
  snapshot_->scene_starts = replay_.scenes().scene_starts();
  return *snapshot_;
}

// Between retraces too: the waits that ended since are ended in the frames kept.
const std::vector<BeamFrame>& ShowSession::look_at_beam() {
  beam_frames_.clear();
  if (!beam_.live()) return beam_frames_;
  beam_.update(*pc_);
  beam_frames_.assign(beam_.kept().begin(), beam_.kept().end());
  beam_frames_.push_back(beam_.current(*pc_));
  return beam_frames_;
}

ShowSession::End ShowSession::run_program() {
  try {
    dravel_entry_point(*pc_);
    return {front_end_failure_status, "the program returned without ending through DOS"};
  } catch (const ProgramTerminated& end) {
    return {end.status, {}};
  } catch (const RunStopped& stopped) {
    return {stopped.status, stopped.reason};
  } catch (const std::exception& e) {
    return {front_end_failure_status, std::string("fatal error: ") + e.what()};
  }
}

}  // namespace dravel
