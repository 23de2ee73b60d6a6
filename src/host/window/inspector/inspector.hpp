#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/window/inspector/show_panel.hpp"
#include "host/window/window_inspector.hpp"
#include "host/window/window_placement.hpp"

struct SDL_Texture;

namespace dravel {

class BeamPanel;
class DisplayPanel;

// The inspector in the window, drawn with Dear ImGui through SDL's renderer: a
// column beside the picture with the show's state and the time controls, and tabs
// for the display, the sound and the beam. F1 opens and closes it. The window widens by the
// column and grows to its height, so that the picture keeps its size; where the
// display has no room for that, the window stays on it and the picture shrinks.
// The text follows the display's density; Ctrl+plus and Ctrl+minus make it larger
// and smaller, Ctrl+0 brings it back. It draws the newest snapshot of the machine,
// never the machine itself.
class Inspector final : public WindowInspector {
 public:
  Inspector(SDL_Window* window, SDL_Renderer* renderer, InspectorFeed& feed, TimeControl& time);
  ~Inspector() override;
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  // The inspector's events: F1, the text size keys while open, and the mouse and
  // keys over it.
  bool handle_event(const SDL_Event& event) override;
  int column_width(int output_width) const override;
  bool wants_redraw() const override;
  // Drawn anew only for a new snapshot or input; in between the last drawing is
  // copied, as SDL's software renderer (the one on a virtual display) draws
  // ImGui's triangles slowly.
  void render(int output_width, int output_height, int column) override;

 private:
  void toggle();
  void change_text_size(int steps);
  int column_window_width(float scale) const;
  int column_window_width() const;
  WindowRect usable_area() const;
  WindowFrame window_frame() const;
  bool fits(float scale) const;
  float fitting_scale(float scale) const;
  std::string text_size_line() const;
  void make_room();
  void give_back_room();
  float pixels_per_unit() const;
  void build_font();
  void draw_column(int output_height, int column);
  void draw(float width, float height);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* column_ = nullptr;  // the last drawing
  int column_width_ = 0, column_height_ = 0;
  InspectorFeed& feed_;
  TimeControl& time_;
  std::unique_ptr<DisplayPanel> display_;
  std::unique_ptr<BeamPanel> beam_;
  bool open_ = false;
  bool over_column_ = false;
  int frames_to_settle_ = 0;  // ImGui answers input over a frame or two
  Scrubber scrubber_;

  float density_scale_ = 1;       // the text's size as the display's density gives it
  float text_scale_ = 1;          // as chosen
  bool largest_refused_ = false;  // the last Ctrl+plus found no room for a larger size
  std::vector<char> font_file_;   // empty: ImGui's own font
  float font_built_for_ = 0;      // the device pixels of 13 pixels of text in the font's atlas
  // The window as it was before the column opened, and where the column put it.
  bool room_made_ = false;
  WindowRect before_column_, with_column_;
  float shown_scale_ = 1;  // the text's size `with_column_` was made for
};

}  // namespace dravel
