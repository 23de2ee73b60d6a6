// The window without an inspector, for a build without Dear ImGui: F1 reaches the
// PC like any other key.

#include "host/window/window_inspector.hpp"

namespace dravel {
namespace {

class NoInspector final : public WindowInspector {
 public:
  bool handle_event(const SDL_Event&) override { return false; }
  int column_width(int) const override { return 0; }
  bool wants_redraw() const override { return false; }
  void render(int, int, int) override {}
};

}  // namespace

const char* window_title() { return "Dravel"; }

std::unique_ptr<WindowInspector> make_inspector(SDL_Window*, SDL_Renderer*, InspectorFeed&, TimeControl&) {
  return std::make_unique<NoInspector>();
}

}  // namespace dravel
