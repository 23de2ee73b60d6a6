// dravel-play: plays a MOD file through the virtual PC's player and sound devices.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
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
#include "host/programs/standard_descriptors.hpp"
#include "host/runs/exit_status.hpp"
#include "host/runs/module_playback.hpp"
#include "host/runs/stop_signals.hpp"
#include "player/player_data.hpp"

namespace {

using namespace dravel;

constexpr std::uint32_t longest_song_seconds = 20 * 60;
constexpr Ticks chunk_ticks = ticks_per_second / 50;

int fail(const std::string& message) {
  std::fprintf(stderr, "dravel-play: %s\n", message.c_str());
  return front_end_failure_status;
}

// Why the module cannot be opened, in the system's words, where it says.
std::string open_problem(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat status {};
  const bool directory = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  close(fd);
  return directory ? std::strerror(EISDIR) : "";
}

// Plays the song in chunks of virtual time, handing each chunk's sound to `take`
// (false: stop with an error already reported). Without --seconds the song plays
// until it first goes back to an earlier row; a stop signal ends it sooner, with
// its status.
template <class Take>
int play_song(ModulePlayback& playback, const PlayOptions& options, const StopSignals& signals, Take take) {
  if (!playback.start()) return fail("no Sound Blaster answered");
  const Ticks length = options.length.value_or(Ticks{longest_song_seconds} * ticks_per_second);
  std::vector<std::int16_t> pcm;
  std::uint32_t position = playback.song_position();
  for (Ticks played = 0; played < length; played += chunk_ticks) {
    if (const int stopped = signals.requested_status()) {
      std::fprintf(stderr, "dravel-play: %s\n", stopped_by_signal_reason(stopped));
      return stopped;
    }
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
std::optional<Ticks> once_through(const PlayOptions& options, const StopSignals& signals) {
  ModulePlayback playback(options.file, options.output, options.rate_khz);
  PlayOptions whole_song = options;
  whole_song.length.reset();
  std::size_t samples = 0;
  if (playback.load() != 0 || play_song(playback, whole_song, signals, [&](const std::vector<std::int16_t>& pcm) {
                                samples += pcm.size();
                                return true;
                              }) != 0)
    return std::nullopt;
  const Ticks played = Ticks{samples} * ticks_per_second / AudioPath::rate_hz;
  if (played >= Ticks{longest_song_seconds} * ticks_per_second) return std::nullopt;
  return played;
}

// Into the WAV file, which a stop signal still finishes whole.
int play_to_wav(ModulePlayback& playback, const PlayOptions& options, const StopSignals& signals) {
  std::optional<WavFile> wav;
  try {
    wav.emplace(options.wav, AudioPath::rate_hz, 1);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  const int status = play_song(playback, options, signals, [&](const std::vector<std::int16_t>& pcm) {
    if (wav->write(pcm)) return true;
    fail(*wav->failure());
    return false;
  });
  if (is_failure_status(status)) return status;
  std::optional<std::string> failure = wav->finish();
  if (!failure) failure = wav->put_in_place();
  if (failure) return fail(*failure);
  return status;
}

// Through the host's sound card, paced by it: each chunk waits until the card's
// ring has drained to its target fill.
int play_live(ModulePlayback& playback, const PlayOptions& options, const StopSignals& signals) {
#ifdef DRAVEL_WINDOW
  std::unique_ptr<LiveSound> audio;
  try {
    audio = load_window_module().open_sound(AudioPath::rate_hz);
  } catch (const std::exception& e) {
    return fail(std::string(e.what()) + "; use -o FILE.wav");
  }
  if (!audio->available()) return fail("no sound device (" + audio->problem() + "); use -o FILE.wav");
  return play_song(playback, options, signals, [&](const std::vector<std::int16_t>& pcm) {
    audio->play(pcm);
    if (const auto ahead = audio->time_ahead(); ahead.count() > 0) std::this_thread::sleep_for(ahead);
    return true;
  });
#else
  (void)playback;
  (void)options;
  (void)signals;
  return fail("built without sound output; use -o FILE.wav");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  reserve_standard_descriptors();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const PlayCommandLine command_line = parse_play_command_line(arguments);
  switch (command_line.action) {
    case PlayCommandLine::Action::help: std::fputs(play_help_text().c_str(), stdout); return 0;
    case PlayCommandLine::Action::version: std::fputs(play_version_text().c_str(), stdout); return 0;
    case PlayCommandLine::Action::error: std::fprintf(stderr, "%s\n", command_line.error.c_str()); return usage_status;
    case PlayCommandLine::Action::run: break;
  }
  const PlayOptions& options = command_line.options;
  // A reader that goes away (a closed pipe) is an error to report.
  signal(SIGPIPE, SIG_IGN);
  // Before the sound library starts, which takes these signals only where nobody has.
  StopSignals signals;

  ModulePlayback playback(options.file, options.output, options.rate_khz);
  switch (playback.load()) {
    case 0: break;
    case module_not_found: {
      const std::string problem = open_problem(options.file);
      return fail("cannot open " + options.file + (problem.empty() ? "" : ": " + problem));
    }
    default: return fail(options.file + " is damaged or not a module this player can take");
  }
  if (options.info) {
    const std::string info = options.json ? module_info_json(playback.player())
                                          : module_info_text(playback.player(), once_through(options, signals));
    std::fputs(info.c_str(), stdout);
    if (options.wav.empty()) return 0;
  }
  return options.wav.empty() ? play_live(playback, options, signals) : play_to_wav(playback, options, signals);
}
