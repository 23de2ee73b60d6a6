#include "host/inspection/memory_image.hpp"

#include "host/inspection/machine_snapshot.hpp"

namespace dravel {

MemoryView scanned_view(const MachineSnapshot& s) {
  const bool unchained = !(s.sequencer[0x04] & 0x08);
  return unchained ? MemoryView::planes_as_scanned : MemoryView::chain4;
}

int memory_image_rows(MemoryView view) {
  if (view == MemoryView::planes_as_scanned) return memory_image_largest_rows;
  return (Vga::plane_size + memory_image_width - 1) / memory_image_width;
}

void draw_memory_image(const MachineSnapshot& s, MemoryView view, const std::array<std::uint32_t, 256>& colours,
                       std::uint32_t* out) {
  const auto plane = [&](int p) { return &s.planes[std::size_t(p) * Vga::plane_size]; };
  switch (view) {
    case MemoryView::chain4:
      // The CPU's window in mode 13h: offset o is plane o & 3 at o & ~3.
      for (std::uint32_t o = 0; o < Vga::plane_size; ++o) out[o] = colours[plane(o & 3)[o & ~3u]];
      break;
    case MemoryView::planes_as_scanned:
      // Unchained byte addressing: offset o is four pixels, planes 0 to 3.
      for (std::uint32_t o = 0; o < Vga::plane_size; ++o)
        for (int p = 0; p < 4; ++p) out[4 * o + p] = colours[plane(p)[o]];
      break;
    default: {
      const std::uint8_t* bytes = plane(int(view) - int(MemoryView::plane0));
      for (std::uint32_t o = 0; o < Vga::plane_size; ++o) out[o] = colours[bytes[o]];
    }
  }
}

}  // namespace dravel
