#include "host/window/inspector/beam_panel.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "host/inspection/machine_snapshot.hpp"
#include "host/runs/time_control.hpp"

namespace dravel {
namespace {

constexpr std::size_t listed_each_side = 8;

ImVec4 text_colour(std::uint32_t rgb) {
  return ImVec4(float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255, 1);
}

// The frame the beam has last finished: the last one recorded to its end.
std::size_t newest_finished(const std::vector<BeamFrame>& frames) {
  for (std::size_t i = frames.size(); i-- > 0;)
    if (frames[i].recorded_to == ticks_per_frame) return i;
  return frames.size() - 1;
}

}  // namespace

BeamPanel::BeamPanel(SDL_Renderer* renderer) : renderer_(renderer) {
  image_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, beam_picture_width,
                             beam_picture_height);
  if (image_) SDL_SetTextureBlendMode(image_, SDL_BLENDMODE_NONE);  // opaque
  pixels_.resize(std::size_t(beam_picture_width) * beam_picture_height);
}

BeamPanel::~BeamPanel() {
  if (image_) SDL_DestroyTexture(image_);
}

void BeamPanel::draw(const MachineSnapshot& s, TimeControl& time, float scale) {
  if (s.beam_frames.empty()) {
    ImGui::TextWrapped("The beam is recorded from the next retrace on...");
    return;
  }
  const bool paused = time.paused();
  if (!paused) chosen_.reset();
  const std::size_t shown = frame_to_show(s, paused);
  const BeamFrame& f = s.beam_frames[shown];
  draw_frame_choice(s, shown, time);
  ImGui::BeginGroup();
  draw_picture(f, scale);
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  draw_filters();
  ImGui::EndGroup();
  draw_accesses_around(f);
}

// While paused, the frame chosen as long as the snapshot has it; else the newest
// the beam has finished.
std::size_t BeamPanel::frame_to_show(const MachineSnapshot& s, bool paused) {
  if (paused && chosen_) {
    for (std::size_t i = 0; i < s.beam_frames.size(); ++i)
      if (s.beam_frames[i].frame == *chosen_) return i;
  }
  return newest_finished(s.beam_frames);
}

void BeamPanel::draw_frame_choice(const MachineSnapshot& s, std::size_t shown, TimeControl& time) {
  const bool paused = time.paused();
  const auto choose = [&](std::size_t i) {
    chosen_ = s.beam_frames[i].frame;
    clicked_.reset();
  };
  ImGui::BeginDisabled(!paused || shown == 0);
  if (ImGui::ArrowButton("earlier", ImGuiDir_Left)) choose(shown - 1);
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip(paused ? "The frame before" : "Pause to go through the frames");
  ImGui::SameLine();
  ImGui::BeginDisabled(!paused);
  if (ImGui::ArrowButton("later", ImGuiDir_Right)) {
    if (shown + 1 < s.beam_frames.size()) {
      choose(shown + 1);
    } else {
      chosen_ = s.beam_frames[shown].frame + 1;  // the next frame, once the run has made it
      clicked_.reset();
      time.step();
    }
  }
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip(paused ? "The frame after (the run steps to it)" : "Pause to go through the frames");
  ImGui::SameLine();
  const BeamFrame& f = s.beam_frames[shown];
  ImGui::TextUnformatted(describe_frame(f).c_str());
  ImGui::TextUnformatted(describe_counts(f).c_str());
}

// Beside the picture, a box a device group in its colour, then the interrupts and
// the waits: the legend, and what is shown.
void BeamPanel::draw_filters() {
  for (const BeamDeviceGroup& group : beam_device_groups) {
    bool shown = (filter_.devices & group.devices) != 0;
    ImGui::PushStyleColor(ImGuiCol_CheckMark, text_colour(group.colour));
    ImGui::PushStyleColor(ImGuiCol_Text, text_colour(group.colour));
    if (ImGui::Checkbox(group.name, &shown))
      filter_.devices = shown ? filter_.devices | group.devices : filter_.devices & ~group.devices;
    ImGui::PopStyleColor(2);
  }
  ImGui::Checkbox("interrupts", &filter_.interrupts);
  ImGui::Checkbox("waits", &filter_.waits);
  ImGui::Spacing();
  ImGui::TextDisabled("filled: a write");
  ImGui::TextDisabled("hollow: a read");
  ImGui::TextDisabled("faint: a handler's");
  ImGui::TextDisabled("white: an interrupt");
  ImGui::TextDisabled("tinted: a wait");
}

void BeamPanel::draw_picture(const BeamFrame& f, float scale) {
  if (!image_) return;
  const Drawn now{f.frame, f.recorded_to, f.complete, filter_.devices, filter_.interrupts, filter_.waits};
  if (!(now == drawn_)) {
    draw_beam_picture(f, filter_, pixels_.data());
    for (std::uint32_t& pixel : pixels_) pixel |= 0xFF000000u;  // ARGB, opaque
    SDL_UpdateTexture(image_, nullptr, pixels_.data(), beam_picture_width * 4);
    if (now.frame != drawn_.frame) clicked_.reset();
    drawn_ = now;
  }
  const float k = scale;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 size(float(beam_picture_width) * k, float(beam_picture_height) * k);
  const bool clicked = ImGui::InvisibleButton("picture", size);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddImage(image_, origin, ImVec2(origin.x + size.x, origin.y + size.y));
  const auto point = [&](ImVec2 mouse) {
    return std::pair{int((mouse.x - origin.x) / k), int((mouse.y - origin.y) / k)};
  };
  if (clicked_) {
    const BeamPlace p = beam_place(*clicked_);
    const float x = origin.x + k * float(p.dot / beam_dots_per_pixel), y = origin.y + k * float(p.line);
    draw->AddRect(ImVec2(x - 4 * k, y - 3 * k), ImVec2(x + 5 * k, y + 4 * k), IM_COL32(255, 255, 255, 255));
  }
  if (!ImGui::IsItemHovered()) return;
  const auto [x, y] = point(ImGui::GetIO().MousePos);
  const BeamHit hit = beam_hit(f, filter_, x, y);
  const BeamPlace at = beam_place(beam_time_at(x, y));
  std::string text = "line " + std::to_string(at.line) + ", dot " + std::to_string(at.dot);
  switch (hit.kind) {
    case BeamHit::Kind::access: text = describe_access(f.accesses[hit.index]); break;
    case BeamHit::Kind::interrupt: text = describe_interrupt(f.interrupts[hit.index]); break;
    case BeamHit::Kind::wait: text += "\n" + describe_wait(f.waits[hit.index]); break;
    case BeamHit::Kind::none: break;
  }
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
  if (clicked) clicked_ = hit.kind == BeamHit::Kind::access ? f.accesses[hit.index].at : beam_time_at(x, y);
}

void BeamPanel::draw_accesses_around(const BeamFrame& f) {
  if (!clicked_) {
    ImGui::TextDisabled("Click the picture to list the accesses around a place.");
    return;
  }
  const std::vector<std::size_t> around = beam_accesses_around(f, filter_, *clicked_, listed_each_side);
  ImGui::Text("The accesses around line %d, dot %d:", beam_place(*clicked_).line, beam_place(*clicked_).dot);
  if (!ImGui::BeginTable("around", 1, ImGuiTableFlags_RowBg)) return;
  for (std::size_t i : around) {
    const BeamFrame::Access& a = f.accesses[i];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::PushStyleColor(ImGuiCol_Text, text_colour(beam_device_colour(a.device)));
    ImGui::TextUnformatted(a.at == *clicked_ ? "> " : "  ");
    ImGui::PopStyleColor();
    ImGui::SameLine(0, 0);
    ImGui::TextUnformatted(describe_access(a).c_str());
  }
  ImGui::EndTable();
}

}  // namespace dravel
