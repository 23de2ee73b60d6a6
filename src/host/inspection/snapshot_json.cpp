#include "host/inspection/snapshot_json.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "host/inspection/json_text.hpp"
#include "host/inspection/machine_snapshot.hpp"
#include "host/inspection/memory_image.hpp"
#include "host/inspection/player_fields.hpp"
#include "host/inspection/scene_waits.hpp"
#include "host/inspection/tracker_notation.hpp"
#include "host/inspection/vga_register_fields.hpp"

namespace dravel {
namespace {

using json::List;
using json::number;
using json::quote;

constexpr std::uint32_t row_bytes = 16;
constexpr double timer_hz = 1'193'180.0;

std::string registers(const std::vector<VgaRegister>& list) {
  List out;
  for (const VgaRegister& r : list)
    out.item(List().add("index", r.index).add("name", quote(r.name)).add("value", r.value).object());
  return out.array();
}

std::string display(const MachineSnapshot& s) {
  List fields;
  for (const VgaField& f : vga_fields(s))
    fields.item(List().add("name", quote(f.name)).add("value", quote(f.value)).object());
  List views;
  for (std::size_t i = 0; i < memory_view_names.size(); ++i)
    views.item(List().add("name", quote(memory_view_names[i])).add("rows", memory_image_rows(MemoryView(i))).object());
  const CrtcScan scan = crtc_scan(s);
  return List()
      .add("fields", fields.array())
      .add("views", views.array())
      .add("scanned_view", std::uint64_t(scanned_view(s)))
      .add("latched_start", s.latched_start)
      .add("line_step", scan.line_step)
      .add("lines_from_start", scan.lines_from_start())
      .add("lines_from_zero", scan.lines_from_zero())
      .add("split", quote(split_rows(scan)))
      .add("crtc", registers(crtc_registers(s)))
      .add("sequencer", registers(sequencer_registers(s)))
      .add("graphics", registers(graphics_registers(s)))
      .add("attribute", registers(attribute_registers(s)))
      .object();
}

std::string pattern(const MachineSnapshot& s) {
  const PlayerData& p = s.player;
  const unsigned order = s.playing_order_position;
  List rows;
  for (std::uint32_t row = 0; row < pattern_bytes / row_bytes; ++row) {
    List cells;
    for (std::uint32_t channel = 0; channel < 4; ++channel)
      cells.item(quote(tracker_cell(&s.pattern[row * row_bytes + 4 * channel])));
    rows.item(cells.array());
  }
  return List()
      .add("order", order)
      .add("song_length", p.module_header[header_song_length])
      .add("pattern", order < 128 ? p.module_header[header_order_table + order] : 0u)
      .add("row", (s.playing_row_pointer % pattern_bytes) / row_bytes)
      .add("rows", rows.array())
      .object();
}

std::string channel(const MachineSnapshot& s, std::size_t index) {
  const PlayerData& p = s.player;
  const ChannelState& c = p.channels[index];
  const std::size_t entry = std::min<std::size_t>(c.sample >> 1, 30);
  const std::uint8_t note = note_for_step(p.step_table.data(), p.step_table.size(), c.step);
  const std::uint16_t loop_start = p.samples.loop_start[entry], loop_end = p.samples.loop_end[entry];
  const WaveStrip& wave = s.waves[index];
  return List()
      .add("sample", entry + 1)
      .add("name", quote(sample_name(p, entry)))
      .add("note", quote(note_name(note)))
      .add("period", period_table[note])
      .add("step", c.step)
      .add("effect", c.effect)
      .add("param", c.param)
      .add("volume", c.volume)
      .add("position", (c.position & 0x01FFFF00) >> 8)
      .add("length", wave.block ? wave.length : 0u)
      .add("loops", loop_end > loop_start || loop_end < wave.length ? "true" : "false")
      .add("loop_start", loop_start)
      .add("loop_end", loop_end)
      .object();
}

std::string sound(const MachineSnapshot& s) {
  List channels;
  for (std::size_t i = 0; i < s.player.channels.size(); ++i) channels.item(channel(s, i));
  return List()
      .add("device", quote(output_device_text(s)))
      .add("rate_khz", s.player.PlaybackRate)
      .add("timer_divisor", s.timer_divisor)
      .add("interrupts_per_second", number(s.timer_divisor ? timer_hz / s.timer_divisor : 0))
      .add("pic_mask", s.pic_mask)
      .add("masked", quote(irq_list(s.pic_mask)))
      .add("in_service", s.pic_in_service)
      .add("requests", s.pic_requests)
      .add("pattern", pattern(s))
      .add("channels", channels.array())
      .object();
}

}  // namespace

std::string snapshot_json(const MachineSnapshot& s) {
  const std::size_t begun = s.scene_starts.size();
  List starts;
  for (std::uint64_t start : s.scene_starts) starts.item(std::to_string(start));
  return List()
      .add("frame", s.frame)
      .add("seconds", number(double(s.time) / double(ticks_per_second)))
      .add("scene", quote(scene_title(s.scene_starts)))
      .add("scene_starts", starts.array())
      .add("note_counter", s.player.NoteCounter)
      .add("waits", quote(scene_wait(begun ? begun - 1 : 0, begun, s.player)))
      .add("display", display(s))
      .add("sound", sound(s))
      .object();
}

}  // namespace dravel
