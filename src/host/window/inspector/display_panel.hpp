#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/inspection/memory_image.hpp"
#include "platform/vga.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace dravel {

struct MachineSnapshot;

// The VGA as the inspector shows it: the DAC's 256 entries as swatches (those
// changed since the frame before outlined), display memory as an image (the
// chain-4 window, the four planes as the CRTC scans them unchained, or one plane)
// with the visible window, the start address and the split marked, the decoded
// fields and every register by name.
class DisplayPanel {
 public:
  explicit DisplayPanel(SDL_Renderer* renderer);
  ~DisplayPanel();
  DisplayPanel(const DisplayPanel&) = delete;
  DisplayPanel& operator=(const DisplayPanel&) = delete;

  // `scale`: the text's, which the images and swatches follow.
  void draw(const MachineSnapshot& snapshot, float scale);

 private:
  void draw_palette(const MachineSnapshot& s);
  void draw_memory(const MachineSnapshot& s);
  void update_image(const MachineSnapshot& s);

  SDL_Renderer* renderer_;
  float scale_ = 1;
  SDL_Texture* image_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  int image_rows_ = 0;
  MemoryView view_ = MemoryView::planes_as_scanned;
  bool view_chosen_ = false;  // until then it follows the mode
  std::uint64_t image_frame_ = ~0ull;
  MemoryView image_view_ = MemoryView::chain4;
  std::uint16_t followed_start_ = 0;  // the start address the memory's view was last scrolled for
};

}  // namespace dravel
