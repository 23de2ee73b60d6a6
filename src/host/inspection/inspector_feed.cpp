#include "host/inspection/inspector_feed.hpp"

#include "platform/machine.hpp"

namespace dravel {

InspectorFeed::~InspectorFeed() {
  if (surveyor_.joinable()) surveyor_.join();
}

void InspectorFeed::set_wanted(bool wanted) {
  std::lock_guard lock(mutex_);
  wanted_ = wanted;
}

void InspectorFeed::set_beam_wanted(bool wanted) {
  std::lock_guard lock(mutex_);
  beam_wanted_ = wanted;
}

bool InspectorFeed::fresh() const {
  std::lock_guard lock(mutex_);
  return fresh_;
}

const MachineSnapshot* InspectorFeed::take() {
  std::lock_guard lock(mutex_);
  if (fresh_) {
    if (!front_) front_ = std::make_unique<MachineSnapshot>();
    std::swap(front_, middle_);
    fresh_ = false;
  }
  return front_.get();
}

std::optional<ShowSurvey> InspectorFeed::survey() const {
  std::lock_guard lock(mutex_);
  return survey_;
}

namespace {
constexpr std::uint64_t frames_between_snapshots = 7;  // 10 a second
}  // namespace

bool InspectorFeed::offer(std::uint64_t frame_number, Machine& pc, const ReplayingHost& run, bool every_frame) {
  if (frame_number != next_frame_) {
    // A seek: the rows of the new machine's sequencer, and its first frame shown;
    // the beam's frames are the new machine's.
    playing_ = {};
    next_snapshot_frame_ = frame_number;
    beam_ = BeamWatch{};
  }
  next_frame_ = frame_number + 1;
  playing_.follow(read_player_data(pc));
  {
    std::lock_guard lock(mutex_);
    beam_.set_live(wanted_ && beam_wanted_);
  }
  beam_.update(pc);
  if (!every_frame && frame_number < next_snapshot_frame_) return false;
  {
    std::lock_guard lock(mutex_);
    if (!wanted_ || fresh_) return false;
    if (!surveyor_.joinable()) {
      surveyor_ = std::thread([this, config = pc.config(), input = run.input()] {
        ShowSurvey survey = survey_show(config, input);
        std::lock_guard lock(mutex_);
        survey_ = std::move(survey);
      });
    }
  }
  next_snapshot_frame_ = frame_number + frames_between_snapshots;
  take_snapshot(pc, frame_number, playing_, waves_seen_, *back_);
  back_->scene_starts = run.scenes().scene_starts();
  back_->beam_frames.assign(beam_.kept().begin(), beam_.kept().end());
  if (beam_.live()) back_->beam_frames.push_back(beam_.current(pc));
  {
    std::lock_guard lock(mutex_);
    std::swap(back_, middle_);
    fresh_ = true;
  }
  return true;
}

}  // namespace dravel
