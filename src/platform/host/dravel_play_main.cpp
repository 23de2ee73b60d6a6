// dravel-play: plays a MOD file through the virtual PC's player and sound devices.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef DRAVEL_WINDOW
#include "platform/host/audio_output.hpp"
#endif

#include "platform/host/module_playback.hpp"
#include "platform/wav_file.hpp"
#include "player/player_data.hpp"

namespace {

using namespace dravel;

constexpr std::string_view usage =
    "usage: dravel-play [options] FILE\n"
    "Plays a four-channel MOD file through the virtual PC's module player.\n"
    "\n"
    "  --device lpt1|lpt2|sb|speaker  sound device (default sb)\n"
    "  --rate 8|10|14|16|20|25        output rate in kHz (default 25; the speaker plays at 7)\n"
    "  -o FILE.wav                    write what the device sent, as heard (48 kHz, 16-bit);\n"
    "                                 without -o or --info the module plays live\n"
    "  --seconds N                    length to play (default: the song once through)\n"
    "  --info                         print what the loader made of the file\n"
    "  --help                         this text\n";

constexpr std::uint8_t speaker_rate_khz = 7;
constexpr std::uint32_t longest_song_seconds = 20 * 60;
constexpr Ticks chunk_ticks = ticks_per_second / 50;

struct Options {
  std::string file;
  SoundOutput output = SoundOutput::sound_blaster;
  std::optional<std::uint8_t> rate_khz;
  std::string wav;
  std::optional<std::uint32_t> milliseconds;
  bool info = false;
  bool help = false;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "dravel-play: %s\n", message.c_str());
  return 1;
}

std::optional<std::uint8_t> parse_rate(std::string_view text) {
  for (std::uint8_t rate : {8, 10, 14, 16, 20, 25})
    if (text == std::to_string(rate)) return rate;
  if (text == "7") return speaker_rate_khz;
  return std::nullopt;
}

// Seconds with up to three decimals, as milliseconds.
std::optional<std::uint32_t> parse_seconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() || fraction.size() > 3) return std::nullopt;
  std::uint32_t seconds = 0;
  if (auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
      error != std::errc{} || end != whole.data() + whole.size() || seconds > 24 * 3600)
    return std::nullopt;
  std::uint32_t milliseconds = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    milliseconds = milliseconds * 10 + std::uint32_t(c - '0');
  }
  return seconds * 1000 + milliseconds;
}

// Empty when the options are fine, else what is wrong with them.
std::string parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--info") {
      options.info = true;
    } else if (arg == "--device") {
      const auto v = value();
      const auto output = v ? sound_output_named(*v) : std::nullopt;
      if (!output) return "--device takes lpt1, lpt2, sb or speaker";
      options.output = *output;
    } else if (arg == "--rate") {
      const auto v = value();
      options.rate_khz = v ? parse_rate(*v) : std::nullopt;
      if (!options.rate_khz) return "--rate takes 8, 10, 14, 16, 20 or 25 (7 for the speaker)";
    } else if (arg == "-o") {
      const auto v = value();
      if (!v || v->empty()) return "-o takes a file name";
      options.wav = *v;
    } else if (arg == "--seconds") {
      const auto v = value();
      options.milliseconds = v ? parse_seconds(*v) : std::nullopt;
      if (!options.milliseconds) return "--seconds takes a number of seconds";
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option " + std::string(arg);
    } else if (options.file.empty()) {
      options.file = arg;
    } else {
      return "one module file at a time";
    }
  }
  if (options.help) return {};
  if (options.file.empty()) return "no module file given (see --help)";
  const bool speaker = options.output == SoundOutput::speaker;
  if (!options.rate_khz) options.rate_khz = speaker ? speaker_rate_khz : 25;
  if (speaker != (*options.rate_khz == speaker_rate_khz))
    return speaker ? "the speaker plays at 7 kHz only" : "7 kHz is the speaker's rate";
  return {};
}

void print_info(const PlayerData& player) {
  std::printf("song_length %u\n", player.module_header[header_song_length]);
  std::printf("restart_position %u\n", player.module_header[header_restart_position]);
  std::printf("pattern_count %u\n", player.pattern_count);
  const SampleTable& s = player.samples;
  for (std::size_t i = 0; i < s.length.size(); ++i)
    std::printf("sample %zu length %u loop_start %u loop_end %u volume %u\n", i + 1, s.length[i],
                s.loop_start[i], s.loop_end[i], s.default_volume[i]);
}

// Plays the song in chunks of virtual time, handing each chunk's sound to `take`
// (false: stop with an error already reported). Without --seconds the song plays
// until it first goes back to an earlier row.
template <class Take>
int play_song(ModulePlayback& playback, const Options& options, Take take) {
  if (!playback.start()) return fail("no Sound Blaster answered");
  const Ticks length = options.milliseconds ? Ticks{*options.milliseconds} * (ticks_per_second / 1000)
                                            : Ticks{longest_song_seconds} * ticks_per_second;
  std::vector<std::int16_t> pcm;
  std::uint32_t position = playback.song_position();
  for (Ticks played = 0; played < length; played += chunk_ticks) {
    pcm.clear();
    playback.play(std::min(chunk_ticks, length - played), pcm);
    if (!take(pcm)) return 1;
    const std::uint32_t now = playback.song_position();
    if (!options.milliseconds && now < position) break;
    position = now;
  }
  return 0;
}

int play_to_wav(ModulePlayback& playback, const Options& options) {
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
int play_live(ModulePlayback& playback, const Options& options) {
#ifdef DRAVEL_WINDOW
  AudioOutput audio(AudioPath::rate_hz);
  if (!audio.available()) return fail("no sound device (" + audio.problem() + "); use -o FILE.wav");
  return play_song(playback, options, [&](const std::vector<std::int16_t>& pcm) {
    audio.play(pcm);
    if (const auto ahead = audio.time_ahead(); ahead.count() > 0) std::this_thread::sleep_for(ahead);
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
  Options options;
  if (const std::string error = parse(argc, argv, options); !error.empty()) return fail(error);
  if (options.help) {
    std::fputs(usage.data(), stdout);
    return 0;
  }

  ModulePlayback playback(options.file, options.output, *options.rate_khz);
  switch (playback.load()) {
    case 0: break;
    case module_not_found: return fail("cannot open " + options.file);
    default: return fail(options.file + " is damaged or not a module this player can take");
  }
  if (options.info) {
    print_info(playback.player());
    if (options.wav.empty()) return 0;
  }
  return options.wav.empty() ? play_live(playback, options) : play_to_wav(playback, options);
}
