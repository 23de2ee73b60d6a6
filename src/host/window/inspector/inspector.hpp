#pragma once

#include <cstdint>
#include <memory>

#include "host/window/inspector/show_panel.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace dravel {

class InspectorFeed;
class TimeControl;
class DisplayPanel;

// The inspector in the window, drawn with Dear ImGui through SDL's renderer: a
// column beside the picture with the show's state and the time controls, and tabs
// for the display and the sound. F1 opens and closes it; the window widens by the
// column so that the picture keeps its place and size. It draws the newest
// snapshot of the machine, never the machine itself.
class Inspector {
 public:
  Inspector(SDL_Window* window, SDL_Renderer* renderer, InspectorFeed& feed, TimeControl& time);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  // True when the event was the inspector's (F1, and the mouse and keys over it),
  // so that it does not reach the PC.
  bool handle_event(const SDL_Event& event);
  // Device pixels the column takes at the window's right, 0 while closed.
  int column_width(int output_width) const;
  // A new snapshot, or input to answer.
  bool wants_redraw() const;
  // Puts the column at the right of the renderer's output, `column` device pixels
  // wide (after the picture). Drawn anew only for a new snapshot or input; in
  // between the last drawing is copied, as SDL's software renderer (the one on a
  // virtual display) draws ImGui's triangles slowly.
  void render(int output_width, int output_height, int column);

 private:
  void toggle();
  void draw_column(int output_height, int column);
  void draw(float width, float height);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* column_ = nullptr;  // the last drawing
  int column_width_ = 0, column_height_ = 0;
  InspectorFeed& feed_;
  TimeControl& time_;
  std::unique_ptr<DisplayPanel> display_;
  bool open_ = false;
  bool over_column_ = false;
  int widened_by_ = 0;        // window pixels added when it opened
  int frames_to_settle_ = 0;  // ImGui answers input over a frame or two
  Scrubber scrubber_;
};

}  // namespace dravel
