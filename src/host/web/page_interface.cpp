// The C interface the page's JavaScript calls: one show and one module player,
// owned by the page's context.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/cp437.hpp"
#include "host/runs/pc_keys.hpp"
#include "host/runs/scene_log.hpp"
#include "host/web/play_session.hpp"
#include "host/web/show_session.hpp"

namespace {

using namespace dravel;

struct PageContext {
  std::unique_ptr<ShowSession> show;
  std::unique_ptr<PlaySession> play;
  std::vector<std::int16_t> song;
  std::string text;  // the last string handed to the page
};

PageContext page;

const char* hand_over(std::string text) {
  page.text = std::move(text);
  return page.text.c_str();
}

}  // namespace

extern "C" {

// --- The show ---

// A new run; the previous one, if any, is dropped.
EMSCRIPTEN_KEEPALIVE void dravel_show_new() { page.show = std::make_unique<ShowSession>(); }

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
EMSCRIPTEN_KEEPALIVE int dravel_show_graphics() { return page.show->host().graphics(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* dravel_show_frame() { return page.show->host().frame_rgba().data(); }
EMSCRIPTEN_KEEPALIVE double dravel_show_frame_number() { return double(page.show->host().frame_number()); }
EMSCRIPTEN_KEEPALIVE double dravel_show_machine_frame() { return double(page.show->machine().frame_number()); }

// The sound of the run so far: dravel_show_sound_length samples at
// dravel_show_sound, valid until the run goes on.
EMSCRIPTEN_KEEPALIVE const std::int16_t* dravel_show_sound() { return page.show->host().sound().data(); }
EMSCRIPTEN_KEEPALIVE int dravel_show_sound_length() { return int(page.show->host().sound().size()); }

// The scenes begun so far (0 to 4), and the name of the last one ("" before the first).
EMSCRIPTEN_KEEPALIVE int dravel_show_scene() { return int(page.show->host().scenes().scene_starts().size()); }
EMSCRIPTEN_KEEPALIVE const char* dravel_show_scene_name() {
  const std::size_t begun = page.show->host().scenes().scene_starts().size();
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
