// The C interface the page's JavaScript calls: one show and one module player,
// owned by the page's context.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/inspection/beam_frame.hpp"
#include "host/inspection/beam_picture.hpp"
#include "host/inspection/json_text.hpp"
#include "host/inspection/memory_image.hpp"
#include "host/inspection/snapshot_json.hpp"
#include "host/runs/pc_keys.hpp"
#include "host/runs/run_moment.hpp"
#include "host/runs/scene_log.hpp"
#include "host/terminal/cp437.hpp"
#include "host/web/play_session.hpp"
#include "host/web/show_session.hpp"

namespace {

using namespace dravel;

struct PageContext {
  std::unique_ptr<ShowSession> show;
  std::unique_ptr<PlaySession> play;
  std::vector<std::int16_t> song;
  std::string text;  // the last string handed to the page
  // The inspector's arrays, from the last snapshot.
  std::vector<std::uint32_t> memory_image = std::vector<std::uint32_t>(memory_image_width * memory_image_largest_rows);
  std::array<std::uint8_t, 3 * 256> dac{};
  std::array<std::uint8_t, 4 * 2 * WaveStrip::columns> waves{};
  // The beam's picture, RGBA.
  std::vector<std::uint32_t> beam_picture = std::vector<std::uint32_t>(beam_picture_width * beam_picture_height);
};

PageContext page;

const char* hand_over(std::string text) {
  page.text = std::move(text);
  return page.text.c_str();
}

// A frame of the beam as the page last looked (dravel_show_beam_frames).
const BeamFrame* beam_frame_of(double frame) {
  for (const BeamFrame& f : page.show->beam_frames())
    if (double(f.frame) == frame) return &f;
  return nullptr;
}

}  // namespace

extern "C" {

// --- The show ---

// A new run; the previous one, if any, is dropped.
EMSCRIPTEN_KEEPALIVE void dravel_show_new() { page.show = std::make_unique<ShowSession>(); }

// A new run that replays the moment of a link (run_moment.hpp) from power-on and is
// the page's from that frame on (frame 0: from power-on, its dialogue answered from
// the link); started by dravel_show_start, it composes that frame at its retrace,
// and its first stops may come before. Returns what is wrong with the link, empty
// when it names a moment; the run there was stays as it is then.
EMSCRIPTEN_KEEPALIVE const char* dravel_show_open(const char* link) {
  auto parsed = parse_moment(link);
  if (std::string* error = std::get_if<std::string>(&parsed)) return hand_over(*error);
  RunMoment& moment = std::get<RunMoment>(parsed);
  moment.input.forget_from(moment.frame);
  page.show = std::make_unique<ShowSession>(std::move(moment.input), moment.frame);
  return hand_over("");
}

// A new run that makes this one's frame again, as dravel_show_open does.
EMSCRIPTEN_KEEPALIVE void dravel_show_seek(double frame) {
  RunInput input = page.show->input();
  const std::uint64_t live_from = frame > 0 ? std::uint64_t(frame) : 0;
  input.forget_from(live_from);
  page.show = std::make_unique<ShowSession>(std::move(input), live_from);
}

EMSCRIPTEN_KEEPALIVE double dravel_show_live_from() { return double(page.show->live_from()); }

// The link's text for `frame` of this run, and how many keys the run has had
// (which the link's text changes with).
EMSCRIPTEN_KEEPALIVE const char* dravel_show_moment(double frame) {
  return hand_over(moment_text(page.show->input(), frame > 0 ? std::uint64_t(frame) : 0));
}
EMSCRIPTEN_KEEPALIVE int dravel_show_keys_given() {
  return int(page.show->input().waited_keys().size() + page.show->input().sent_keys().size());
}

// Starts the program. It returns at the first stop; Module.resume() goes on to the
// next (dravel_show_stop says which).
EMSCRIPTEN_KEEPALIVE void dravel_show_start() { page.show->run(); }

// 0 running, 1 at a retrace, 2 waiting for a key, 3 ended.
EMSCRIPTEN_KEEPALIVE int dravel_show_stop() {
  if (page.show->end()) return 3;
  return int(page.show->host().stop());
}

EMSCRIPTEN_KEEPALIVE int dravel_show_status() { return page.show->end()->status; }
EMSCRIPTEN_KEEPALIVE const char* dravel_show_end_message() { return hand_over(page.show->end()->message); }

EMSCRIPTEN_KEEPALIVE void dravel_show_key(int scan_code, int char_code, int pressed) {
  page.show->host().key(KeyStroke{std::uint8_t(scan_code), std::uint8_t(char_code)}, pressed != 0);
}

EMSCRIPTEN_KEEPALIVE void dravel_show_want_next_frame(int wanted) { page.show->host().want_next_frame(wanted != 0); }
// How many retraces the next stop comes after (or at the frame to hold at).
EMSCRIPTEN_KEEPALIVE void dravel_show_stop_after_frames(int frames) {
  page.show->host().stop_after_frames(std::uint32_t(std::max(frames, 1)));
}
// The frame to hold at, composed whatever the page wants (-1: none).
EMSCRIPTEN_KEEPALIVE void dravel_show_hold_at(double frame) {
  page.show->host().hold_at(frame >= 0 ? std::optional<std::uint64_t>(std::uint64_t(frame)) : std::nullopt);
}
EMSCRIPTEN_KEEPALIVE int dravel_show_graphics() { return page.show->host().graphics(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* dravel_show_frame() { return page.show->host().frame_rgba().data(); }
// The number of the last composed frame (-1 before the first), and of the frame the
// run is in (ShowSession::frame).
EMSCRIPTEN_KEEPALIVE double dravel_show_frame_number() {
  const std::optional<std::uint64_t> number = page.show->host().frame_number();
  return number ? double(*number) : -1;
}
EMSCRIPTEN_KEEPALIVE double dravel_show_machine_frame() { return double(page.show->frame()); }

// The sound of the program's steps up to this stop since the last:
// dravel_show_sound_length samples at dravel_show_sound, valid until the run goes
// on.
EMSCRIPTEN_KEEPALIVE const std::int16_t* dravel_show_sound() { return page.show->host().sound().data(); }
EMSCRIPTEN_KEEPALIVE int dravel_show_sound_length() { return int(page.show->host().sound().size()); }

// The scenes begun so far (0 to 4), the frames they began at (as a JSON array),
// and the name of the last one ("" before the first).
EMSCRIPTEN_KEEPALIVE int dravel_show_scene() { return int(page.show->scenes().scene_starts().size()); }
EMSCRIPTEN_KEEPALIVE const char* dravel_show_scene_starts() {
  std::string starts;
  for (std::uint64_t start : page.show->scenes().scene_starts())
    starts += (starts.empty() ? "" : ",") + std::to_string(start);
  return hand_over('[' + starts + ']');
}
EMSCRIPTEN_KEEPALIVE const char* dravel_show_scene_name() {
  const std::size_t begun = page.show->scenes().scene_starts().size();
  return hand_over(begun == 0 || begun > scene_names.size() ? "" : std::string(scene_names[begun - 1]));
}

// What the PC waits for at a key wait: 0 nothing the page can name, 1 the sound
// device (keys 1 to 4), 2 the rate (keys 1 to 6).
EMSCRIPTEN_KEEPALIVE int dravel_show_question() { return int(page.show->question()); }

// The text screen: 80 x 25 cells of character and attribute at B800:0000, and the
// cursor as row * 80 + column.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* dravel_show_text_screen() {
  return page.show->machine().memory.data() + (std::uint32_t{text_screen_segment} << 4);
}
EMSCRIPTEN_KEEPALIVE int dravel_show_cursor() {
  const Bios& bios = page.show->machine().bios;
  return bios.cursor_row() * 80 + bios.cursor_column();
}

// The text screen as UTF-8, one line a row, trailing blanks left out.
EMSCRIPTEN_KEEPALIVE const char* dravel_show_text_utf8() {
  const std::uint8_t* cells = dravel_show_text_screen();
  std::string text;
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int column = 0; column < 80; ++column) append_cp437_as_utf8(cells[2 * (row * 80 + column)], line);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return hand_over(text);
}

// --- The inspector ---

// A snapshot of the machine now (at a stop), decoded (snapshot_json.hpp). Its
// arrays follow: display memory drawn in `view` (memory_image.hpp) as RGBA, 320
// pixels a row; the DAC's 256 entries as red, green, blue (0 to 63); each
// channel's wave strip as 256 lowest bytes, then 256 highest. Each is valid until
// the next snapshot.
EMSCRIPTEN_KEEPALIVE const char* dravel_show_inspect() {
  const MachineSnapshot& s = page.show->inspect();
  for (std::size_t i = 0; i < s.dac.size(); ++i) {
    page.dac[3 * i] = s.dac[i].red;
    page.dac[3 * i + 1] = s.dac[i].green;
    page.dac[3 * i + 2] = s.dac[i].blue;
  }
  std::uint8_t* wave = page.waves.data();
  for (const WaveStrip& strip : s.waves) {
    wave = std::copy(strip.low.begin(), strip.low.end(), wave);
    wave = std::copy(strip.high.begin(), strip.high.end(), wave);
  }
  return hand_over(snapshot_json(s));
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* dravel_show_memory_image(int view) {
  const MachineSnapshot& s = page.show->snapshot();
  std::array<std::uint32_t, 256> rgba{};  // the bytes R, G, B, A in memory
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    rgba[i] = 0xFF000000u | std::uint32_t(dac_8bit(s.dac[i].blue)) << 16 |
              std::uint32_t(dac_8bit(s.dac[i].green)) << 8 | dac_8bit(s.dac[i].red);
  }
  draw_memory_image(s, MemoryView(std::clamp(view, 0, int(memory_view_names.size()) - 1)), rgba,
                    page.memory_image.data());
  return page.memory_image.data();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* dravel_show_dac() { return page.dac.data(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* dravel_show_waves() { return page.waves.data(); }

// --- The beam ---

// The beam's panel watches, or no longer: the machine records the beam only while
// it does.
EMSCRIPTEN_KEEPALIVE void dravel_show_watch_beam(int watched) { page.show->watch_beam(watched != 0); }

// The frames of the beam there are now, the oldest first and last the one the beam
// is in, as a JSON array: each its number, whether it is complete, whether it is
// recorded to its end, and the words the panel heads it with.
EMSCRIPTEN_KEEPALIVE const char* dravel_show_beam_frames() {
  json::List frames;
  for (const BeamFrame& f : page.show->look_at_beam()) {
    frames.item(json::List()
                    .add("frame", f.frame)
                    .add("complete", json::boolean(f.complete))
                    .add("finished", json::boolean(f.recorded_to == ticks_per_frame))
                    .add("title", json::quote(describe_frame(f)))
                    .add("counts", json::quote(describe_counts(f)))
                    .object());
  }
  return hand_over(frames.array());
}

// One of the frames of that look as its data (beam_frame.hpp), the bytes --beam writes; empty
// when there is no such frame.
EMSCRIPTEN_KEEPALIVE const char* dravel_show_beam(double frame) {
  const BeamFrame* f = beam_frame_of(frame);
  return hand_over(f ? beam_json(*f) : std::string());
}

// Its picture as RGBA, beam_picture_width x beam_picture_height, with the devices
// whose bits are set in `devices` (a bit a device, in the order of the legend's
// groups), and the interrupts and the waits when not 0; null when there is no such
// frame. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* dravel_show_beam_picture(double frame, int groups, int interrupts,
                                                                   int waits) {
  const BeamFrame* f = beam_frame_of(frame);
  if (!f) return nullptr;
  BeamFilter filter{0, interrupts != 0, waits != 0};
  for (std::size_t g = 0; g < beam_device_groups.size(); ++g)
    if (groups >> g & 1) filter.devices |= beam_device_groups[g].devices;
  draw_beam_picture(*f, filter, page.beam_picture.data());
  for (std::uint32_t& p : page.beam_picture) p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
  return page.beam_picture.data();
}

// The picture's size, and the device groups as the panel colours and filters them:
// a JSON object {"width", "height", "dots_per_pixel", "groups": [{"name", "colour",
// "devices": [the device names of the data]}]}.
EMSCRIPTEN_KEEPALIVE const char* dravel_beam_legend() {
  json::List groups;
  for (const BeamDeviceGroup& group : beam_device_groups) {
    json::List devices;
    for (std::size_t d = 0; d < port_device_names.size(); ++d)
      if (group.devices >> d & 1) devices.item(json::quote(port_device_names[d]));
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", unsigned(group.colour));
    groups.item(json::List()
                    .add("name", json::quote(group.name))
                    .add("colour", json::quote(colour))
                    .add("devices", devices.array())
                    .object());
  }
  return hand_over(json::List()
                       .add("width", std::uint64_t(beam_picture_width))
                       .add("height", std::uint64_t(beam_picture_height))
                       .add("dots_per_pixel", std::uint64_t(beam_dots_per_pixel))
                       .add("groups", groups.array())
                       .object());
}

// --- Keys ---

// The key that types `character` on a US keyboard, as scan_code << 8 | char_code;
// 0 when no key types it.
EMSCRIPTEN_KEEPALIVE int dravel_key_for_character(int character) {
  const auto key = key_for_character(static_cast<unsigned char>(character));
  return key ? key->scan_code << 8 | key->char_code : 0;
}

// --- The module player ---

// Loads `file` (a path in the page's file system) for `output` (0 LPT1, 1 LPT2,
// 2 Sound Blaster, 3 speaker) at `rate_khz`; returns the loader's error, empty
// when it loaded.
EMSCRIPTEN_KEEPALIVE const char* dravel_play_load(const char* file, int output, int rate_khz) {
  page.play = std::make_unique<PlaySession>(file, SoundOutput(output), std::uint8_t(rate_khz));
  page.song.clear();
  return hand_over(page.play->load_error());
}

EMSCRIPTEN_KEEPALIVE const char* dravel_play_info() { return hand_over(page.play->info_json()); }

// Renders the song; returns its length in samples, or -1 when no Sound Blaster
// answered.
EMSCRIPTEN_KEEPALIVE int dravel_play_render() {
  page.song.clear();
  if (!page.play->render(page.song)) return -1;
  return int(page.song.size());
}
EMSCRIPTEN_KEEPALIVE const std::int16_t* dravel_play_song() { return page.song.data(); }

}  // extern "C"
