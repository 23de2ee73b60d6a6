// Long runs in virtual time, checked as they go and at the end:
//
//  - the show's module played from the timer interrupt through the printer-port
//    DAC with the audio path on, for MINUTES of music: at every check the note
//    counter equals the channel-1 notes of the rows the song has walked through
//    (worked out here from the converted patterns), the song keeps its restart
//    and every pass takes the same time;
//  - the scroller scene with its level bars and the music, held for FRAMES frames
//    (its write position wraps at 64 KiB every 65,536): afterwards its state and
//    the band in display memory equal those of a scroller stepped alone as many
//    times, and each bar is a well-formed bar;
//  - the resident memory after the warm-up and at the end, which must not grow.
//
//   dravel_soak --data DIR [--minutes N] [--rate KHZ] [--frames N]

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/display_control.hpp"
#include "graphics/scroller.hpp"
#include "host/runs/module_playback.hpp"
#include "platform/dos_calls.hpp"
#include "platform/machine.hpp"
#include "player/mixer.hpp"
#include "player/output_devices.hpp"
#include "player/player_data.hpp"
#include "show/planar_scenes.hpp"
#include "show/program_data.hpp"
#include "show/show_data.hpp"
#include "show/show_run.hpp"
#include "test_host.hpp"

namespace {

using namespace dravel;

struct Options {
  std::filesystem::path data;
  std::uint32_t minutes = 120;
  std::uint8_t rate_khz = 8;
  std::uint32_t frames = 4 * 65536 + 20000;
};

constexpr std::uint16_t rows_per_pattern = 64;
constexpr std::uint16_t pattern_bytes = 1024;
constexpr std::uint8_t pattern_break = 0xD;
constexpr std::uint16_t scroller_band_start = 200 * 80 + 79;
constexpr std::uint16_t scroller_end_count = 34;
constexpr std::uint16_t bar_positions[4] = {8006, 8026, 8046, 8066};
constexpr unsigned bar_cells = 63;
constexpr long allowed_growth_kib = 1024;
constexpr std::uint32_t warm_up_frames = 4200;        // a minute
constexpr std::uint32_t frames_to_see_the_end = 700;  // once 34 is offered; then the run is stopped

// AddressSanitizer keeps freed memory resident in its quarantine, so resident size
// says nothing there; its leak checker does that job in such a build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool resident_size_meaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool resident_size_meaningful = false;
#else
constexpr bool resident_size_meaningful = true;
#endif
#else
constexpr bool resident_size_meaningful = true;
#endif

int failures = 0;

void expect(bool condition, const std::string& what) {
  if (condition) return;
  ++failures;
  std::cerr << "soak: FAILED: " << what << "\n";
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The rows the sequencer decodes, walked again from the converted patterns and
// the song table: where the song is and how many notes channel 1 has started.
class SongWalk {
 public:
  SongWalk(const Machine& pc, const PlayerData& player) : pc_(pc), player_(player) {}

  // Walks row by row until the walk stands where the player stands.
  void catch_up() {
    for (std::uint32_t guard = 0; !(order_ == player_.order_position && row_ == player_.row); ++guard) {
      if (guard > 1'000'000) {
        expect(false, "the song position is one the song cannot reach");
        return;
      }
      step();
    }
  }
  std::uint16_t notes() const { return notes_; }
  std::uint32_t passes() const { return passes_; }

 private:
  std::uint8_t cell_byte(std::uint16_t pattern, unsigned channel, unsigned byte) const {
    return pc_.memory.read8(
        {player_.pattern_block, std::uint16_t(pattern * pattern_bytes + row_ * 16 + channel * 4 + byte)});
  }
  void step() {
    const std::uint8_t pattern = player_.module_header[header_order_table + order_];
    bool breaks = false;
    for (unsigned channel = 0; channel < 4; ++channel)
      breaks = breaks || (cell_byte(pattern, channel, 1) >> 4) == pattern_break;
    if (cell_byte(pattern, 1, 0) != 0) ++notes_;
    if (breaks || ++row_ == rows_per_pattern) {
      row_ = 0;
      const std::uint8_t song_length = player_.module_header[header_song_length];
      const std::uint8_t restart = player_.module_header[header_restart_position];
      if (++order_ == song_length) {
        order_ = restart < 120 && restart < song_length ? restart : 0;
        ++passes_;
      }
    }
  }

  const Machine& pc_;
  const PlayerData& player_;
  std::uint16_t order_ = 0;
  std::uint16_t row_ = 0;
  std::uint16_t notes_ = 0;
  std::uint32_t passes_ = 0;
};

void soak_music(const Options& o, long& rss_warm, long& rss_end) {
  const auto playback = std::make_unique<ModulePlayback>(o.data / "Dravel.005", SoundOutput::lpt1, o.rate_khz);
  expect(playback->load() == 0, "the module loads");
  expect(playback->start(), "playback starts");
  const PlayerData& player = playback->player();
  SongWalk walk(playback->machine(), player);

  std::vector<std::int16_t> pcm;
  std::uint32_t last_passes = 0;
  std::uint32_t last_pass_start = 0;
  std::vector<std::uint32_t> pass_lengths;  // seconds
  const std::uint32_t seconds = o.minutes * 60;
  for (std::uint32_t s = 1; s <= seconds; ++s) {
    pcm.clear();
    playback->play(ticks_per_second, pcm);
    // The first second starts at the first sample the DAC receives.
    expect(s == 1 || (pcm.size() >= 47'999 && pcm.size() <= 48'001),
           "a second of music gives a second of sound (" + std::to_string(pcm.size()) + " samples at second " +
               std::to_string(s) + ")");
    walk.catch_up();
    if (player.NoteCounter != walk.notes()) {
      expect(false, "the note counter follows the song at second " + std::to_string(s));
      return;
    }
    if (walk.passes() != last_passes) {
      // Seen to within the second of the check.
      if (last_passes > 0) pass_lengths.push_back(s - last_pass_start);
      last_pass_start = s;
      last_passes = walk.passes();
    }
    for (const ChannelState& c : player.channels) expect(c.volume <= max_volume, "channel volumes stay in 0..64");
    if (s == 60) rss_warm = resident_kib();
  }
  rss_end = resident_kib();
  if (!pass_lengths.empty()) {
    const auto [shortest, longest] = std::minmax_element(pass_lengths.begin(), pass_lengths.end());
    expect(*longest - *shortest <= 1, "every pass of the song takes the same time");
  }
  std::cout << "music: " << o.minutes << " min at " << int(o.rate_khz) << " kHz, " << walk.passes()
            << " song passes, note counter " << player.NoteCounter << " as the song counts it\n";
}

// The show's data laid out and loaded as the show does before its scenes.
struct ShowMachine {
  testing::TestHost host;
  std::unique_ptr<Machine> pc;
  ShowData* show = nullptr;
  PlayerData* player = nullptr;

  explicit ShowMachine(const Options& o) {
    pc = std::make_unique<Machine>(MachineConfig{.data_directory = o.data}, host);
    ProgramData data = lay_out_program_data(*pc);
    show = &data.show;
    player = &data.player;
    dos_resize(*pc, pc->program_segment(), program_block_paragraphs);
  }
};

void soak_scroller(const Options& o, long& rss_warm, long& rss_end) {
  ShowMachine run(o);
  Machine& pc = *run.pc;
  PlayerData& player = *run.player;
  install_player_routines(pc, player);
  build_volume_tables(player);
  player.OutputDevice = pc.memory.read16(bda_lpt1);
  player.PlaybackRate = o.rate_khz;
  expect(load_show_data(pc, *run.show, player), "the show's data loads");
  expect(start_playback(pc, player), "playback starts");
  pc.out8(0x21, 0xFE);

  // The scene ends when it sees the count at 34: hold it below until the frames
  // are done, then offer 34 until the scene takes it, or stop a scene that never does.
  std::uint32_t frames = 0;
  run.host.on_retrace = [&](std::uint64_t, Machine& m) {
    if (++frames == warm_up_frames) rss_warm = resident_kib();
    if (frames < o.frames) {
      if (player.NoteCounter >= scroller_end_count - 4) player.NoteCounter = 0;
    } else if (frames < o.frames + frames_to_see_the_end) {
      player.NoteCounter = scroller_end_count;
    } else {
      m.request_stop(1, "runaway: the scroller scene did not end within " + std::to_string(frames_to_see_the_end) +
                            " frames of the count reaching 34");
    }
  };
  const std::uint32_t frames_before_scene = frames;
  bool esc = false;
  try {
    esc = scroller_scene(pc, *run.show, player);
  } catch (const RunStopped& stopped) {
    expect(false, stopped.reason);
    rss_end = resident_kib();
    return;
  }
  expect(!esc, "the scene ends by the note count");
  rss_end = resident_kib();
  run.host.on_retrace = [](std::uint64_t, Machine&) {};

  // The scene steps once before its first frame and once a frame after that; the
  // write position tells the steps modulo 65,536, the frames the rest.
  const ScrollerState& s = run.show->scroller;
  const std::uint64_t scene_frames = frames - frames_before_scene;
  const std::uint16_t wrapped_steps = std::uint16_t(s.write_position - scroller_band_start);
  std::uint64_t steps = (scene_frames & ~0xFFFFull) + wrapped_steps;
  if (steps > scene_frames + 32768) steps -= 65536;
  if (steps + 32768 < scene_frames) steps += 65536;
  expect(steps == scene_frames + 1, "the scroller moves one column every frame (" + std::to_string(steps) +
                                        " steps in " + std::to_string(scene_frames) + " frames)");

  // The scroller alone, stepped as often as the scene stepped it.
  ShowMachine alone(o);
  std::copy(run.show->ScrollFont.begin(), run.show->ScrollFont.end(), alone.show->ScrollFont.begin());
  enter_planar_mode(*alone.pc);
  const ScrollerData data = scroller_data(*alone.pc, *alone.show);
  init_scroller(*alone.pc, data, alone.show->scroller);
  for (std::uint64_t i = 0; i < steps; ++i) scroller_step(*alone.pc, data, alone.show->scroller);
  const ScrollerState& r = alone.show->scroller;
  expect(s.text_pointer == r.text_pointer && s.column_counter == r.column_counter &&
             s.glyph_column_pointer == r.glyph_column_pointer && s.write_position == r.write_position,
         "the scroller's state after the long run");
  expect(pc.vga.start_address() == std::uint16_t(s.write_position - 79), "the start address trails the band");
  // The band: 32 lines of 80 bytes from the start address, in all four planes.
  const std::uint16_t band = std::uint16_t(s.write_position - 79);
  bool same_band = true;
  for (unsigned line = 0; line < 32; ++line)
    for (unsigned x = 0; x < 80; ++x)
      for (int plane = 0; plane < 4; ++plane) {
        const auto at = std::uint16_t(band + line * 80 + x);
        same_band = same_band && pc.vga.plane_byte(plane, at) == alone.pc->vga.plane_byte(plane, at);
      }
  expect(same_band, "the band in display memory after the long run");

  // Each bar: cells 1 to its level lit in colour cell + 1, the rest dark.
  for (std::uint16_t position : bar_positions) {
    bool well_formed = true;
    bool lit_below = true;
    for (unsigned cell = 1; cell <= bar_cells; ++cell) {
      const auto line = std::uint16_t(position + (bar_cells - cell) * 80);
      const std::uint8_t colour = pc.vga.plane_byte(0, line);
      for (unsigned x = 0; x < 8; ++x)
        for (int plane = 0; plane < 4; ++plane)
          well_formed = well_formed && pc.vga.plane_byte(plane, std::uint16_t(line + x)) == colour;
      if (colour == cell + 1) {
        well_formed = well_formed && lit_below;
      } else {
        well_formed = well_formed && colour == 0;
        lit_below = false;
      }
    }
    expect(well_formed, "level bar at " + std::to_string(position) + " is well formed");
  }
  shutdown_show(pc, *run.show, player);
  std::cout << "scroller: " << frames << " frames (" << steps << " steps, write position wrapped "
            << (steps + scroller_band_start) / 65536 << " times)\n";
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    std::uint32_t number = 0;
    const bool numeric = std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc{};
    if (name == "--data") {
      o.data = value;
    } else if (name == "--minutes" && numeric) {
      o.minutes = number;
    } else if (name == "--rate" && numeric && number >= 7 && number <= 25) {
      o.rate_khz = std::uint8_t(number);
    } else if (name == "--frames" && numeric) {
      o.frames = number;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !o.data.empty() && o.minutes >= 2 && o.frames > warm_up_frames;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::cerr << "usage: dravel_soak --data DIR [--minutes N (>= 2)] [--rate KHZ] [--frames N (> 4200)]\n";
    return 2;
  }
  long music_warm = 0, music_end = 0, scroller_warm = 0, scroller_end = 0;
  soak_music(o, music_warm, music_end);
  soak_scroller(o, scroller_warm, scroller_end);
  std::cout << "memory (resident): music " << music_warm << " KiB after its first minute, " << music_end
            << " KiB at its end; scroller " << scroller_warm << " KiB after its first minute, " << scroller_end
            << " KiB at its end\n";
  if (resident_size_meaningful) {
    expect(music_end - music_warm <= allowed_growth_kib, "no memory growth while the music plays");
    expect(scroller_end - scroller_warm <= allowed_growth_kib, "no memory growth while the scroller runs");
  } else {
    std::cout << "memory: not judged under AddressSanitizer (its quarantine stays resident)\n";
  }
  if (failures > 0) {
    std::cerr << "soak: " << failures << " check(s) failed\n";
    return 1;
  }
  std::cout << "soak: all checks passed\n";
  return 0;
}
