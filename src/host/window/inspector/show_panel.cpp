/*
 * Draws the top part of the inspector's column: a block of text on the run's state, then the time
 * controls. The text comes from the snapshot, the survey and the time control; clicks and drags go
 * back as calls on the time control. No copy of the speed or pause state is kept here. What must
 * last between draws is in the caller's scrubber: whether the handle is held, and the frame under
 * it.
 */
#include "host/window/inspector/show_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/inspection/machine_snapshot.hpp"
#include "host/inspection/scene_waits.hpp"
#include "host/runs/scene_log.hpp"
#include "host/runs/time_control.hpp"

namespace dravel {
namespace {

double seconds(Ticks t) { return double(t) / double(ticks_per_second); }

// How the run's time goes, one line: what the buttons below it have set.
std::string time_state(const TimeControl& time) {
  // The order decides what is reported: a pending seek hides the pause, and a pause hides the
  // speed. With neither, a slowdown of 4 reads "at 1/4 speed, without sound".
  if (const std::optional<std::uint64_t> seek = time.pending_seek()) return "going to frame " + std::to_string(*seek);
  if (time.paused()) return "paused";
  const int slowdown = time.slowdown();
  return slowdown > 1 ? "at 1/" + std::to_string(slowdown) + " speed, without sound" : "at full speed";
}

void draw_time_buttons(TimeControl& time) {
  const bool paused = time.paused();
  // As wide for either label, so that nothing after it moves.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float play_width =
      std::max(ImGui::CalcTextSize("Pause").x, ImGui::CalcTextSize("Play").x) + 2 * style.FramePadding.x;
  if (ImGui::Button(paused ? "Play" : "Pause", ImVec2(play_width, 0))) time.set_paused(!paused);
  ImGui::SameLine();
  if (ImGui::Button("One frame")) time.step();
  ImGui::SameLine();
  ImGui::TextUnformatted("  speed");
  const int slowdown = time.slowdown();
  // The lit button follows the slowdown read above, so a value other than 4, 2 or 1 would light
  // none.
  for (int factor : {4, 2, 1}) {
    ImGui::SameLine();
    const std::string label = factor == 1 ? "1" : "1/" + std::to_string(factor);
    if (ImGui::RadioButton(label.c_str(), slowdown == factor)) time.set_slowdown(factor);
  }
}

// A slider over the run's frames; the seek is asked for when it is let go. The
// scenes' starts are ticks under it, named when hovered. Until the survey has
// measured the run, the same slider stands there disabled.
void draw_scrubber(const MachineSnapshot& s, const std::optional<ShowSurvey>& survey, TimeControl& time,
                   Scrubber& scrubber, float scale) {
  // Frames run from 1 to one below the survey's count: 1000 surveyed frames give 1 to 999.
  const std::uint64_t first = 1, last = survey ? std::max<std::uint64_t>(survey->frames, 2) - 1 : 2;
  // While held, the frame is the user's and the running machine must not move it. Otherwise it
  // shows a pending seek's target before the snapshot's frame, so the handle doesn't jump back
  // while the seek is under way.
  if (!scrubber.held) scrubber.frame = time.pending_seek().value_or(s.frame);
  scrubber.frame = std::clamp(scrubber.frame, first, last);
  ImGui::SetNextItemWidth(-1);
  if (!survey) {
    ImGui::BeginDisabled();
    std::uint64_t none = first;
    ImGui::SliderScalar("##scrubber", ImGuiDataType_U64, &none, &first, &last, "surveying the whole run...");
    ImGui::EndDisabled();
    // The same height as the strip for the ticks below, so the layout doesn't shift when the
    // survey arrives.
    ImGui::Dummy(ImVec2(0, 8 * scale));
    return;
  }
  // The frame it stands at beside it, where the handle cannot cover it.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float label_width = ImGui::CalcTextSize(("frame " + std::to_string(last)).c_str()).x;
  ImGui::SetNextItemWidth(-(label_width + style.ItemInnerSpacing.x));
  ImGui::SliderScalar("##scrubber", ImGuiDataType_U64, &scrubber.frame, &first, &last, "",
                      ImGuiSliderFlags_AlwaysClamp);
  scrubber.held = ImGui::IsItemActive();
  if (ImGui::IsItemDeactivatedAfterEdit()) time.seek(scrubber.frame);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Drag and let go to go to a frame; Ctrl+click to type one");
  // These ask about the last item, so they must come before the label beside the slider becomes
  // it.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImGui::SameLine(0, style.ItemInnerSpacing.x);
  ImGui::Text("frame %llu", static_cast<unsigned long long>(scrubber.frame));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float grab = ImGui::GetStyle().GrabMinSize / 2;
  // The handle's centre travels from half a handle inside one end to half inside the other. With
  // the slider from 10 to 410, a half handle of 5 and frames 1 to 1001, frame 501 lands at 10 + 5
  // + 390 * 0.5 = 210.
  const auto x_of = [&](std::uint64_t frame) {
    return min.x + grab + (max.x - min.x - 2 * grab) * float(frame - first) / float(last - first);
  };
  ImGui::Dummy(ImVec2(max.x - min.x, 8 * scale));
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const float tick = 4 * scale;
  for (std::size_t i = 0; i < survey->scene_starts.size(); ++i) {
    const float x = x_of(std::clamp(survey->scene_starts[i], first, last));
    draw->AddTriangleFilled(ImVec2(x, max.y + scale), ImVec2(x - tick, max.y + 2 * tick),
                            ImVec2(x + tick, max.y + 2 * tick), IM_COL32(255, 200, 60, 255));
    // The ticks are bare triangles, not ImGui items, so hovering is tested by hand, in a box
    // slightly larger than the tick: at scale 1, 10 wide and 9 high.
    if (mouse.y >= max.y && mouse.y <= max.y + 2 * tick + scale && mouse.x >= x - tick - scale &&
        mouse.x <= x + tick + scale) {
      const std::string name = i < scene_names.size() ? std::string(scene_names[i]) : "scene";
      ImGui::SetTooltip("%s begins at frame %llu: click to go there", name.c_str(),
                        static_cast<unsigned long long>(survey->scene_starts[i]));
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) time.seek(std::clamp(survey->scene_starts[i], first, last));
    }
  }
}

}  // namespace

void draw_show_panel(const MachineSnapshot& s, const std::optional<ShowSurvey>& survey, TimeControl& time,
                     Scrubber& scrubber, float scale, const std::string& text_line) {
  // The state in a block of its own height, as much as the longest wait takes
  // wrapped at this width, so that the controls below stay where they are.
  const std::size_t scenes_begun = s.scene_starts.size();
  // The scene last begun, counted from 0: three begun give 2. With none begun it stays 0, as
  // subtracting would wrap around.
  const std::string wait = scene_wait(scenes_begun ? scenes_begun - 1 : 0, scenes_begun, s.player);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float wrap = ImGui::GetContentRegionAvail().x;
  const float line = ImGui::GetTextLineHeightWithSpacing();
  // The five are the single lines from the frame to NoteCounter; another line in the block needs
  // this count raised.
  const float state_height = 5 * line +
                             ImGui::CalcTextSize(("Waits: " + longest_scene_wait()).c_str(), nullptr, false, wrap).y +
                             style.ItemSpacing.y;
  ImGui::BeginChild("state", ImVec2(0, state_height), false, ImGuiWindowFlags_NoScrollbar);
  ImGui::Text("Frame %llu%s, %.3f s of virtual time", static_cast<unsigned long long>(s.frame),
              survey ? (" of " + std::to_string(survey->frames)).c_str() : "", seconds(s.time));
  ImGui::Text("Time: %s", time_state(time).c_str());
  // Unformatted, since this text may hold a percent sign, which a format string would interpret.
  ImGui::TextUnformatted(text_line.c_str());
  ImGui::Text("Scene: %s", scene_title(s.scene_starts).c_str());
  ImGui::Text("NoteCounter: %u", unsigned(s.player.NoteCounter));
  ImGui::TextWrapped("Waits: %s", wait.c_str());
  ImGui::EndChild();
  draw_time_buttons(time);
  draw_scrubber(s, survey, time, scrubber, scale);
}

}  // namespace dravel
