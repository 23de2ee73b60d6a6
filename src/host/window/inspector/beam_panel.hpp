#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/inspection/beam_picture.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace dravel {

struct MachineSnapshot;
class TimeControl;

// The beam as the inspector shows it: a frame as a grid of its scan lines by the
// dot clock, with every port access, interrupt and wait where the beam was
// (beam_picture.hpp). Hovering names what lies under the mouse, a click lists the
// accesses around it, the devices can be left out; while paused, the frames before
// can be gone through and the next one stepped to. Running, it shows the newest
// frame the beam has finished.
class BeamPanel {
 public:
  explicit BeamPanel(SDL_Renderer* renderer);
  ~BeamPanel();
  BeamPanel(const BeamPanel&) = delete;
  BeamPanel& operator=(const BeamPanel&) = delete;

  // `scale`: the text's, which the picture follows.
  void draw(const MachineSnapshot& snapshot, TimeControl& time, float scale);

 private:
  std::size_t frame_to_show(const MachineSnapshot& s, bool paused);
  void draw_frame_choice(const MachineSnapshot& s, std::size_t shown, TimeControl& time);
  void draw_filters();
  void draw_picture(const BeamFrame& f, float scale);
  void draw_accesses_around(const BeamFrame& f);

  SDL_Renderer* renderer_;
  SDL_Texture* image_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  BeamFilter filter_;
  // The frame chosen while paused, and what the picture shows now.
  std::optional<std::uint64_t> chosen_;
  struct Drawn {
    std::uint64_t frame = ~0ull;
    Ticks recorded_to = 0;
    bool complete = false;
    std::uint32_t devices = 0;
    bool interrupts = false, waits = false;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  } drawn_;
  // The place clicked in the frame shown, whose accesses are listed.
  std::optional<Ticks> clicked_;
};

}  // namespace dravel
