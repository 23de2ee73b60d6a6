#pragma once

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace dravel {

class InspectorFeed;
class TimeControl;

// What the window asks of the inspector beside its picture. The build brings one
// of two: Dear ImGui's (inspector/), or, without Dear ImGui, one that does nothing
// and takes no room (no_inspector.cpp).
class WindowInspector {
 public:
  virtual ~WindowInspector() = default;

  // True when the event was the inspector's, so that it does not reach the PC.
  virtual bool handle_event(const SDL_Event& event) = 0;
  // Device pixels the column takes at the window's right, 0 while closed.
  virtual int column_width(int output_width) const = 0;
  // A new snapshot, or input to answer.
  virtual bool wants_redraw() const = 0;
  // Draws the column at the right of the renderer's output, `column` device pixels
  // wide, after the picture.
  virtual void render(int output_width, int output_height, int column) = 0;
};

// The window's title, which names the inspector's key where there is one.
const char* window_title();

// The inspector for a window just opened, drawing what `feed` gives and steering
// `time`.
std::unique_ptr<WindowInspector> make_inspector(SDL_Window* window, SDL_Renderer* renderer, InspectorFeed& feed,
                                                TimeControl& time);

}  // namespace dravel
