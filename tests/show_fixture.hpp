#pragma once

// Fixtures for the show's tests: the four data files made in code, a machine with
// the program's data laid out, and a stand-in for the player's timer interrupt that
// moves the shared words exactly when a test wants.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/picture.hpp"
#include "make_machine.hpp"
#include "module_builder.hpp"
#include "platform/dos_calls.hpp"
#include "platform/io_ports.hpp"
#include "platform/machine.hpp"
#include "platform/memory_map.hpp"
#include "player/player_data.hpp"
#include "show/program_data.hpp"
#include "show/show_data.hpp"
#include "temp_directory.hpp"
#include "test_host.hpp"
#include "timer_handler.hpp"

namespace dravel::testing {

using Bytes = std::vector<std::uint8_t>;

// ---- Data files ----------------------------------------------------------------

// Glyph rows equal the character code, so every code but 0 draws something.
inline Bytes fixture_text_font() {
  Bytes font(4096);
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = std::uint8_t(i / 16);
  return font;
}

inline Bytes fixture_scroll_font() {
  Bytes font(16384);
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = std::uint8_t(112 + i % 16);
  return font;
}

// Palette entry n is (1 + n % 63, n / 4, 63 - n % 64): no entry is black.
inline Vga::DacEntry fixture_colour(unsigned n) {
  return {std::uint8_t(1 + n % 63), std::uint8_t(n / 4), std::uint8_t(63 - n % 64)};
}

// Pixels in runs of four, so the file stays well under the 65,000 bytes read.
inline std::uint8_t fixture_pixel(unsigned x, unsigned y) { return std::uint8_t(x / 4 + y); }

// The decoded picture: a 10-byte header, the palette and the pixels.
inline Bytes fixture_picture() {
  Bytes picture(picture_buffer_size);
  for (unsigned n = 0; n < 256; ++n) {
    Vga::DacEntry c = fixture_colour(n);
    picture[picture_palette_offset + 3 * n] = c.red;
    picture[picture_palette_offset + 3 * n + 1] = c.green;
    picture[picture_palette_offset + 3 * n + 2] = c.blue;
  }
  for (unsigned y = 0; y < 200; ++y)
    for (unsigned x = 0; x < 320; ++x) picture[picture_pixels_offset + 320 * y + x] = fixture_pixel(x, y);
  return picture;
}

// The picture file: a 6-byte header and the run-length stream, runs wherever a
// byte repeats.
inline Bytes compress_picture(const Bytes& picture) {
  Bytes file(6, 0);
  for (std::size_t i = 0; i < picture.size();) {
    std::size_t run = 1;
    while (i + run < picture.size() && run < 255 && picture[i + run] == picture[i]) ++run;
    if (run > 2 || picture[i] == 0xFF) {
      file.insert(file.end(), {0xFF, std::uint8_t(run), picture[i]});
    } else {
      file.insert(file.end(), picture.begin() + std::ptrdiff_t(i), picture.begin() + std::ptrdiff_t(i + run));
    }
    i += run;
  }
  return file;
}

// A 31-sample module at speed `speed` (ticks per row): channel 1 starts a note on
// each row of `channel1_rows` (rows counted from the start of the song), channel 2
// on each of `channel2_rows`; every note at the sample's volume, 64.
struct ModuleScript {
  std::vector<unsigned> channel1_rows;
  std::vector<unsigned> channel2_rows;
  std::uint8_t speed = 1;
};

inline Bytes fixture_module(const ModuleScript& script) {
  unsigned last_row = 0;
  for (unsigned r : script.channel1_rows) last_row = std::max(last_row, r);
  for (unsigned r : script.channel2_rows) last_row = std::max(last_row, r);
  const unsigned patterns = last_row / 64 + 2;  // and a silent one to run on into

  ModuleBuilder m;
  // Sample 1: 32 bytes, looping over all of them.
  for (unsigned i = 0; i < 32; ++i) m.samples[0].data.push_back(std::int8_t(i * 8));
  m.samples[0].loop_length_words = 16;
  m.song_length = std::uint8_t(patterns);
  m.restart_position = std::uint8_t(patterns - 1);  // then the silent pattern repeats
  for (unsigned p = 0; p < patterns; ++p) m.orders[p] = std::uint8_t(p);

  constexpr ModuleCell c2_sample1{428, 1, 0, 0};
  m.cell(0, 0, 0) = {0, 0, 0xF, script.speed};
  for (unsigned r : script.channel1_rows) m.cell(r / 64, r % 64, 1) = c2_sample1;
  for (unsigned r : script.channel2_rows) m.cell(r / 64, r % 64, 2) = c2_sample1;
  return m.bytes();
}

// Writes all four data files into `directory`: fonts, picture and the module.
inline void write_fixture_show(const TempDirectory& directory, const ModuleScript& module) {
  directory.write("Dravel.002", fixture_scroll_font());
  directory.write("Dravel.003", compress_picture(fixture_picture()));
  directory.write("Dravel.004", fixture_text_font());
  directory.write("Dravel.005", fixture_module(module));
}

// Text read back from the screen. The fixture's glyph rows all equal the code, so
// one row of a glyph tells the character: a bit is set where the row's pixel has
// the text's colour.

// The character drawn at a mode 0x13 position, from the row of pixels there.
inline std::uint8_t character_at(Machine& pc, std::uint16_t position, std::uint8_t colour = 15) {
  std::uint8_t code = 0;
  for (unsigned k = 0; k < 8; ++k)
    if (pc.vga.read_window(std::uint16_t(position + k)) == colour) code |= std::uint8_t(0x80 >> k);
  return code;
}

// `length` characters of mode 0x13 text, 8 pixels apart, from `position`.
inline std::string text_at(Machine& pc, std::uint16_t position, std::size_t length, std::uint8_t colour = 15) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += char(character_at(pc, std::uint16_t(position + 8 * i), colour));
  return text;
}

// Wide planar text in colour 101: a byte (four pixels) per glyph bit, 8 bytes a
// character.
inline std::string wide_text_at(const Vga& vga, std::uint16_t position, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t code = 0;
    for (unsigned k = 0; k < 8; ++k)
      if (vga.plane_byte(0, std::uint16_t(position + 8 * i + k)) == 101) code |= std::uint8_t(0x80 >> k);
    text += char(code);
  }
  return text;
}

// Shadowed planar text: characters 8 pixels (2 bytes) apart, each in colour 101 one
// pixel left of and one line above its position, where only its top row lands.
inline std::string planar_text_at(const Vga& vga, std::uint16_t position, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t first_pixel = 4u * std::uint16_t(position + 2 * i - 80) - 1;
    std::uint8_t code = 0;
    for (unsigned k = 0; k < 8; ++k) {
      const std::uint32_t pixel = first_pixel + k;
      if (vga.plane_byte(int(pixel % 4), std::uint16_t(pixel / 4)) == 101) code |= std::uint8_t(0x80 >> k);
    }
    text += char(code);
  }
  return text;
}

// ---- A prepared machine ------------------------------------------------------------

// Frames after which a run that should long have ended is stopped: nearly five
// minutes of show, longer than the whole show with its music.
inline constexpr std::uint64_t runaway_frames = 20000;

// A test host that fails the test and powers the machine off at `runaway_frames`,
// whatever the test puts in `on_retrace`: a scene that never sees its count ends
// the test instead of polling for ever.
class GuardedHost : public TestHost {
 public:
  void retrace(std::uint64_t frame, Machine& pc) override {
    TestHost::retrace(frame, pc);
    if (frame != runaway_frames) return;
    ADD_FAILURE() << "runaway: still running after " << runaway_frames << " frames; the pacing never moved on";
    pc.request_stop(1, "runaway: stopped after " + std::to_string(runaway_frames) + " frames");
  }
};

struct ShowMachine {
  explicit ShowMachine(MachineConfig config = {})
      : machine(make_machine(host, std::move(config))),
        pc(*machine),
        data(lay_out_program_data(pc)),
        player(data.player),
        show(data.show) {
    // The program's block cut to 64 KiB, as the entry point does first.
    dos_resize(pc, pc.program_segment(), program_block_paragraphs);
  }

  // Both fonts in the show data, as the loading reads them.
  void load_fixture_fonts() {
    Bytes text_font = fixture_text_font();
    std::copy(text_font.begin(), text_font.end(), show.TextFont.begin());
    Bytes scroll_font = fixture_scroll_font();
    std::copy(scroll_font.begin(), scroll_font.end(), show.ScrollFont.begin());
  }

  // The picture decoded into a block of its own and shown in mode 0x13, as the
  // loading leaves it.
  void show_fixture_picture() {
    const std::optional<std::uint16_t> block = dos_allocate(pc, 6000);
    ASSERT_TRUE(block);
    show.picture_block = *block;
    Bytes picture = fixture_picture();
    for (std::size_t i = 0; i < picture.size(); ++i)
      pc.memory.write8({show.picture_block, std::uint16_t(i)}, picture[i]);
    load_fixture_fonts();
    Registers mode{.ax = 0x0013};
    pc.int10(mode);
    show_picture(pc, show.picture_block);
  }

  // Takes IRQ 0 over as the player would, at 1,193,180 / divisor Hz: every
  // interrupt calls `on_tick` with its number (from 1) and sends the end of
  // interrupt. The keyboard interrupt is masked as during the show.
  void script_timer(std::uint16_t divisor, std::function<void(std::uint64_t tick)> on_tick) {
    tick_script = std::move(on_tick);
    pc.cli();
    install_timer_handler(pc, divisor, [this] {
      tick_script(++ticks);
      pc.out8(pic_command_port, end_of_interrupt);
    });
    pc.out8(pic_mask_port, 0xFE);
    pc.sti();
  }

  std::uint64_t frame() const { return pc.frame_number(); }
  Vga::DacEntry dac(unsigned entry) const { return pc.vga.dac(std::uint8_t(entry)); }

  GuardedHost host;
  std::unique_ptr<Machine> machine;
  Machine& pc;
  ProgramData data;
  PlayerData& player;
  ShowData& show;
  std::function<void(std::uint64_t)> tick_script;
  std::uint64_t ticks = 0;
};

}  // namespace dravel::testing
