#include "host/window/inspector/display_panel.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "host/inspection/machine_snapshot.hpp"
#include "host/inspection/memory_image.hpp"
#include "host/inspection/vga_register_fields.hpp"

namespace dravel {
namespace {

constexpr int image_width = memory_image_width;
constexpr int largest_rows = memory_image_largest_rows;
constexpr float swatch_pixels = 11;

std::uint32_t argb(const Vga::DacEntry& e) {
  return 0xFF000000u | std::uint32_t(dac_8bit(e.red)) << 16 | std::uint32_t(dac_8bit(e.green)) << 8 | dac_8bit(e.blue);
}

ImU32 imgui_colour(const Vga::DacEntry& e) {
  return IM_COL32(dac_8bit(e.red), dac_8bit(e.green), dac_8bit(e.blue), 255);
}

void register_table(const char* id, const std::vector<VgaRegister>& registers) {
  if (!ImGui::BeginTable(id, 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
  for (const VgaRegister& r : registers) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::Text("%02Xh", r.index);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(r.name.data(), r.name.data() + r.name.size());
    ImGui::TableNextColumn();
    char bits[9];
    for (int b = 0; b < 8; ++b) bits[b] = (r.value >> (7 - b)) & 1 ? '1' : '0';
    bits[8] = 0;
    ImGui::Text("%02Xh  %s", r.value, bits);
  }
  ImGui::EndTable();
}

}  // namespace

DisplayPanel::DisplayPanel(SDL_Renderer* renderer) : renderer_(renderer) {
  image_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image_width, largest_rows);
  if (image_) SDL_SetTextureBlendMode(image_, SDL_BLENDMODE_NONE);  // opaque
  pixels_.resize(std::size_t(image_width) * largest_rows);
}

DisplayPanel::~DisplayPanel() {
  if (image_) SDL_DestroyTexture(image_);
}

// The memory and the palette side by side, then the fields and the registers.
void DisplayPanel::draw(const MachineSnapshot& s, float scale) {
  scale_ = scale;
  ImGui::BeginGroup();
  draw_memory(s);
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  draw_palette(s);
  ImGui::EndGroup();
  for (const VgaField& field : vga_fields(s)) ImGui::TextWrapped("%s: %s", field.name.c_str(), field.value.c_str());
  if (ImGui::CollapsingHeader("CRTC registers (3D4h/3D5h)")) register_table("crtc", crtc_registers(s));
  if (ImGui::CollapsingHeader("Sequencer registers (3C4h/3C5h)")) register_table("sequencer", sequencer_registers(s));
  if (ImGui::CollapsingHeader("Graphics controller (as the mode set leaves it)"))
    register_table("graphics", graphics_registers(s));
  if (ImGui::CollapsingHeader("Attribute controller (as the mode set leaves it)"))
    register_table("attribute", attribute_registers(s));
}

// Sixteen rows of sixteen; an entry the program changed since the frame before is
// outlined, so a fade shows where it is (after a seek too: the machine replayed
// to the frame went through the one before).
void DisplayPanel::draw_palette(const MachineSnapshot& s) {
  ImGui::TextUnformatted("DAC");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Outlined: changed since the frame before");
  const float swatch = swatch_pixels * scale_;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("dac", ImVec2(16 * swatch, 16 * swatch));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int i = 0; i < 256; ++i) {
    const ImVec2 a(origin.x + (i % 16) * swatch, origin.y + (i / 16) * swatch);
    const ImVec2 b(a.x + swatch - 1, a.y + swatch - 1);
    draw->AddRectFilled(a, b, imgui_colour(s.dac[i]));
    if (s.dac[i] != s.dac_frame_before[i]) draw->AddRect(a, b, IM_COL32(255, 255, 255, 255));
  }
  if (ImGui::IsItemHovered()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int column = std::clamp(int((mouse.x - origin.x) / swatch), 0, 15);
    const int row = std::clamp(int((mouse.y - origin.y) / swatch), 0, 15);
    const int i = row * 16 + column;
    ImGui::SetTooltip("entry %d (%02Xh): red %u, green %u, blue %u", i, i, s.dac[i].red, s.dac[i].green, s.dac[i].blue);
  }
}

void DisplayPanel::update_image(const MachineSnapshot& s) {
  std::array<std::uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = argb(s.dac[i]);
  image_rows_ = memory_image_rows(view_);
  draw_memory_image(s, view_, colours, pixels_.data());
  SDL_Rect area{0, 0, image_width, image_rows_};
  SDL_UpdateTexture(image_, &area, pixels_.data(), image_width * 4);
  image_frame_ = s.frame;
  image_view_ = view_;
}

void DisplayPanel::draw_memory(const MachineSnapshot& s) {
  if (!view_chosen_) view_ = scanned_view(s);
  int chosen = int(view_);
  // One image pixel a dot at text scale 1, and so with the text.
  const float k = scale_;
  const float shown_width = float(image_width) * k + ImGui::GetStyle().ScrollbarSize + 4 * k;
  ImGui::SetNextItemWidth(shown_width);
  if (ImGui::Combo("##view", &chosen, memory_view_names.data(), int(memory_view_names.size()))) {
    view_ = MemoryView(chosen);
    view_chosen_ = true;
  }
  if (!image_) return;
  if (s.frame != image_frame_ || view_ != image_view_) update_image(s);

  // Both scanned views put CRTC address a at line a / (2 x Offset): 80 a line.
  const CrtcScan scan = crtc_scan(s);
  const bool marks = view_ == MemoryView::chain4 || view_ == MemoryView::planes_as_scanned;
  const bool split = marks && scan.line_step > 0 && scan.lines_from_zero() > 0;
  ImGui::TextColored(ImVec4(1, 0.85f, 0.2f, 1), "from the start address %04Xh", s.latched_start);
  if (split) {
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(0.3f, 0.9f, 1, 1), " below the split");
  }
  ImGui::BeginChild("memory", ImVec2(shown_width, 240 * k), true);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float rows = float(image_rows_);
  ImGui::Image(image_, ImVec2(float(image_width) * k, rows * k), ImVec2(0, 0), ImVec2(1, rows / float(largest_rows)));
  if (ImGui::IsItemHovered()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const unsigned x = unsigned(std::clamp((mouse.x - origin.x) / k, 0.f, float(image_width - 1)));
    const unsigned y = unsigned(std::max(0.f, (mouse.y - origin.y) / k));
    if (view_ == MemoryView::planes_as_scanned)
      ImGui::SetTooltip("offset %04Xh, plane %u (line %u)", (y * 80 + x / 4) & 0xFFFF, x % 4, y);
    else
      ImGui::SetTooltip("offset %04Xh", (y * image_width + x) & 0xFFFF);
  }
  if (marks && scan.line_step > 0) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A band of `rows` lines from CRTC address `from`: it may begin inside a line,
    // then each of its lines runs on into the next image line.
    const auto band = [&](unsigned from, unsigned rows_shown, ImU32 colour) {
      const float y0 = origin.y + k * float(from / scan.line_step);
      const float x0 = origin.x + k * 4.f * float(from % scan.line_step);
      const float right = origin.x + k * float(image_width), height = k * float(rows_shown);
      draw->AddRect(ImVec2(x0, y0), ImVec2(right, y0 + height), colour, 0, 0, 2 * k);
      if (x0 > origin.x) draw->AddRect(ImVec2(origin.x, y0 + k), ImVec2(x0, y0 + k + height), colour, 0, 0, 2 * k);
    };
    if (split) band(0, scan.lines_from_zero(), IM_COL32(80, 230, 255, 255));
    band(s.latched_start, scan.lines_from_start(), IM_COL32(255, 215, 50, 255));
    const float x = origin.x + k * 4.f * float(s.latched_start % scan.line_step);
    const float y = origin.y + k * float(s.latched_start / scan.line_step);
    draw->AddTriangleFilled(ImVec2(x, y), ImVec2(x + 7 * k, y - 5 * k), ImVec2(x + 7 * k, y + 5 * k),
                            IM_COL32(255, 215, 50, 255));
    // A new start address out of view is scrolled to, so the band the CRTC shows
    // (the scroller's, far down the planes) is there to see.
    if (s.latched_start != followed_start_) {
      followed_start_ = s.latched_start;
      const float top = y - origin.y, bottom = top + k * float(scan.lines_from_start());
      const float scroll = ImGui::GetScrollY(), shown = ImGui::GetWindowHeight();
      if (top < scroll || bottom > scroll + shown) ImGui::SetScrollY(std::max(0.f, top - 8 * k));
    }
  }
  ImGui::EndChild();
}

}  // namespace dravel
