#include "host/window/inspector/sound_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/inspection/machine_snapshot.hpp"
#include "host/inspection/player_fields.hpp"
#include "host/inspection/tracker_notation.hpp"

namespace dravel {
namespace {

// At text scale 1, and so with the text.
constexpr float strip_width = float(WaveStrip::columns * 2);
constexpr float strip_height = 36;
constexpr float level_cell = 4, level_height = 10;
constexpr int level_cells = 63;
constexpr int rows_around = 5;
constexpr std::uint32_t pattern_bytes = 1024;
constexpr std::uint32_t row_bytes = 16;

void draw_player_setup(const MachineSnapshot& s) {
  ImGui::Text("Device: %s", output_device_text(s).c_str());
  const double rate = 1'193'180.0 / s.timer_divisor;
  ImGui::Text("PlaybackRate %u kHz; timer divisor %u: %.1f interrupts a second", unsigned(s.player.PlaybackRate),
              unsigned(s.timer_divisor), rate);
  ImGui::TextWrapped("PIC mask %02Xh (masked: %s), in service %02Xh, requests %02Xh", s.pic_mask,
                     irq_list(s.pic_mask).c_str(), s.pic_in_service, s.pic_requests);
}

// The bar palette: cell i is (i, 63 - i, 0), green at the foot to red at the top.
void draw_level(std::uint16_t volume, float scale) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float cell = level_cell * scale, height = level_height * scale;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int i = 1; i <= level_cells; ++i) {
    const ImVec2 a(origin.x + (i - 1) * cell, origin.y), b(a.x + cell - 1, origin.y + height);
    const unsigned red = unsigned(i * 255 / 63), green = unsigned((63 - i) * 255 / 63);
    draw->AddRectFilled(a, b, i <= volume ? IM_COL32(red, green, 0, 255) : IM_COL32(40, 40, 40, 255));
  }
  ImGui::Dummy(ImVec2(level_cells * cell, height));
  ImGui::SameLine();
  ImGui::Text("volume %u", unsigned(volume));
}

void draw_wave(const WaveStrip& wave, std::uint32_t position, std::uint16_t loop_start, std::uint16_t loop_end,
               float scale) {
  const float width = strip_width * scale, height = strip_height * scale;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), IM_COL32(20, 24, 32, 255));
  ImGui::Dummy(ImVec2(width, height));
  if (wave.block == 0 || wave.length == 0) return;
  const auto x_of = [&](std::uint32_t offset) { return origin.x + width * float(offset) / float(wave.length); };
  const auto y_of = [&](std::uint8_t byte) { return origin.y + height * (1 - float(byte) / 255.f); };
  const bool loops = loop_end > loop_start || loop_end < wave.length;
  if (loops)
    draw->AddRectFilled(ImVec2(x_of(loop_start), origin.y), ImVec2(x_of(loop_end), origin.y + height),
                        IM_COL32(60, 60, 110, 255));
  for (int c = 0; c < WaveStrip::columns; ++c) {
    const float x = origin.x + width * float(c) / float(WaveStrip::columns);
    draw->AddLine(ImVec2(x, y_of(wave.high[c])), ImVec2(x, y_of(wave.low[c]) + 1), IM_COL32(120, 220, 140, 255),
                  2 * scale);
  }
  const std::uint32_t offset = std::min<std::uint32_t>(position, wave.length);
  draw->AddLine(ImVec2(x_of(offset), origin.y), ImVec2(x_of(offset), origin.y + height), IM_COL32(255, 80, 80, 255),
                2 * scale);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip(
        "%u bytes; %s; playing at byte %u", unsigned(wave.length),
        loops ? ("loop " + std::to_string(loop_start) + " to " + std::to_string(loop_end)).c_str() : "no loop",
        unsigned(position));
}

void draw_channel(const MachineSnapshot& s, std::size_t channel, float scale) {
  const PlayerData& p = s.player;
  const ChannelState& c = p.channels[channel];
  const std::size_t entry = std::min<std::size_t>(c.sample >> 1, 30);
  const std::uint8_t note = note_for_step(p.step_table.data(), p.step_table.size(), c.step);
  ImGui::Text("Channel %zu: sample %zu \"%s\"", channel, entry + 1, sample_name(p, entry).c_str());
  ImGui::Text("  note %s, period %u, step %u.%03u (%04Xh), effect %X%02X", note_name(note).c_str(),
              unsigned(period_table[note]), unsigned(c.step >> 8), unsigned((c.step & 0xFF) * 1000 / 256),
              unsigned(c.step), unsigned(c.effect), unsigned(c.param));
  ImGui::TextUnformatted("  ");
  ImGui::SameLine();
  draw_level(c.volume, scale);
  const std::uint32_t position = (c.position & 0x01FFFF00) >> 8;
  draw_wave(s.waves[channel], position, p.samples.loop_start[entry], p.samples.loop_end[entry], scale);
}

void draw_pattern(const MachineSnapshot& s) {
  const PlayerData& p = s.player;
  const unsigned song_length = p.module_header[header_song_length];
  const unsigned order = s.playing_order_position;
  const unsigned pattern = order < 128 ? p.module_header[header_order_table + order] : 0;
  const int row = int((s.playing_row_pointer % pattern_bytes) / row_bytes);
  ImGui::Text("Order %u of %u: pattern %u, row %d", order, song_length, pattern, row);
  if (!ImGui::BeginTable("pattern", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
  for (int r = row - rows_around; r <= row + rows_around; ++r) {
    ImGui::TableNextRow();
    if (r == row) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, IM_COL32(90, 70, 20, 255));
    ImGui::TableNextColumn();
    if (r < 0 || r > 63) continue;
    ImGui::Text("%02d", r);
    for (int channel = 0; channel < 4; ++channel) {
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(tracker_cell(&s.pattern[std::size_t(r) * row_bytes + 4 * channel]).c_str());
    }
  }
  ImGui::EndTable();
}

}  // namespace

void draw_sound_panel(const MachineSnapshot& s, float scale) {
  draw_player_setup(s);
  ImGui::Separator();
  draw_pattern(s);
  ImGui::Separator();
  for (std::size_t channel = 0; channel < s.player.channels.size(); ++channel) draw_channel(s, channel, scale);
}

}  // namespace dravel
