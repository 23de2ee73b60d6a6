// dravel-play: plays a MOD file through the virtual PC's player and sound devices.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef DRAVEL_WINDOW
#include "host/programs/window_module_loader.hpp"
#endif

#include "host/capture/wav_file.hpp"
#include "host/programs/module_info.hpp"
#include "host/programs/play_options.hpp"
#include "host/runs/exit_status.hpp"
#include "host/runs/module_playback.hpp"
#include "player/player_data.hpp"

namespace {

using namespace dravel;

constexpr std::uint32_t longest_song_seconds = 20 * 60;
constexpr Ticks chunk_ticks = ticks_per_second / 50;

int fail(const std::string& message) {
  std::fprintf(stderr, "dravel-play: %s\n", message.c_str());
  return front_end_failure_status;
}

// Plays the song in chunks of virtual time, handing each chunk's sound to `take`
// (false: stop with an error already reported). Without --seconds the song plays
// until it first goes back to an earlier row.
template <class Take>
int play_song(ModulePlayback& playback, const PlayOptions& options, Take take) {
  if (!playback.start()) return fail("no Sound Blaster answered");
  const Ticks length = options.length.value_or(Ticks{longest_song_seconds} * ticks_per_second);
  std::vector<std::int16_t> pcm;
  std::uint32_t position = playback.song_position();
  for (Ticks played = 0; played < length; played += chunk_ticks) {
    pcm.clear();
    playback.play(std::min(chunk_ticks, length - played), pcm);
    if (!take(pcm)) return front_end_failure_status;
    const std::uint32_t now = playback.song_position();
    if (!options.length && now < position) break;
    position = now;
  }
  return 0;
}

// How long the song plays once through, on a machine of its own: nothing when it
// does not go back within the longest song.
std::optional<Ticks> once_through(const PlayOptions& options) {
  ModulePlayback playback(options.file, options.output, options.rate_khz);
  PlayOptions whole_song = options;
  whole_song.length.reset();
  std::size_t samples = 0;
  if (playback.load() != 0 || play_song(playback, whole_song, [&](const std::vector<std::int16_t>& pcm) {
                                samples += pcm.size();
                                return true;
                              }) != 0)
    return std::nullopt;
  const Ticks played = Ticks{samples} * ticks_per_second / AudioPath::rate_hz;
  if (played >= Ticks{longest_song_seconds} * ticks_per_second) return std::nullopt;
  return played;
}

int play_to_wav(ModulePlayback& playback, const PlayOptions& options) {
  WavFile wav;
  if (!wav.open(options.wav, AudioPath::rate_hz, 1)) return fail("cannot create " + options.wav);
  const int status = play_song(playback, options, [&](const std::vector<std::int16_t>& pcm) {
    if (wav.write(pcm)) return true;
    fail("cannot write " + options.wav);
    return false;
  });
  if (status != 0) return status;
  if (!wav.close()) return fail("cannot write " + options.wav);
  return 0;
}

// Through the host's sound card, paced by it: each chunk waits until the card's
// ring has drained to its target fill.
int play_live(ModulePlayback& playback, const PlayOptions& options) {
#ifdef DRAVEL_WINDOW
  std::unique_ptr<LiveSound> audio;
  try {
    audio = load_window_module().open_sound(AudioPath::rate_hz);
  } catch (const std::exception& e) {
    return fail(std::string(e.what()) + "; use -o FILE.wav");
  }
  if (!audio->available()) return fail("no sound device (" + audio->problem() + "); use -o FILE.wav");
  return play_song(playback, options, [&](const std::vector<std::int16_t>& pcm) {
    audio->play(pcm);
    if (const auto ahead = audio->time_ahead(); ahead.count() > 0) std::this_thread::sleep_for(ahead);
    return true;
  });
#else
  (void)playback;
  (void)options;
  return fail("built without sound output; use -o FILE.wav");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const PlayCommandLine command_line = parse_play_command_line(arguments);
  switch (command_line.action) {
    case PlayCommandLine::Action::help: std::fputs(play_help_text().c_str(), stdout); return 0;
    case PlayCommandLine::Action::version: std::fputs(play_version_text().c_str(), stdout); return 0;
    case PlayCommandLine::Action::error: std::fprintf(stderr, "%s\n", command_line.error.c_str()); return usage_status;
    case PlayCommandLine::Action::run: break;
  }
  const PlayOptions& options = command_line.options;

  ModulePlayback playback(options.file, options.output, options.rate_khz);
  switch (playback.load()) {
    case 0: break;
    case module_not_found: return fail("cannot open " + options.file);
    default: return fail(options.file + " is damaged or not a module this player can take");
  }
  if (options.info) {
    const std::string info =
        options.json ? module_info_json(playback.player()) : module_info_text(playback.player(), once_through(options));
    std::fputs(info.c_str(), stdout);
    if (options.wav.empty()) return 0;
  }
  return options.wav.empty() ? play_live(playback, options) : play_to_wav(playback, options);
}
