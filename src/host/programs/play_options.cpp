/*
 * Turns the arguments of dravel-play into a PlayCommandLine and supplies its help and version
 * texts. parse_arguments sorts the arguments by option_rules; each option found then runs its
 * rule, which writes into the command line or throws BadValue, and a thrown BadValue comes back as
 * an error result. Checks that involve two settings, such as device and rate, wait until the loop
 * is done, so they do not depend on the order of the options.
 */
#include "host/programs/play_options.hpp"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <vector>

#include "host/programs/option_parser.hpp"
#include "host/runs/exit_status.hpp"
#include "platform/audio_path.hpp"
#include "player/player_data.hpp"

#ifndef DRAVEL_VERSION
// Has to be a string literal when the build sets it, since play_version_text joins it to its
// neighbours as adjacent literals.
#define DRAVEL_VERSION "0"
#endif

namespace dravel {
namespace {

constexpr std::uint8_t default_rate_khz = 25;
// A day, 86400 s. parse_seconds holds the whole seconds to it before multiplying by
// ticks_per_second, and the sum with the fraction afterwards.
constexpr Ticks longest_length_seconds = 24 * 3600;

// Thrown by a rule for a value it cannot take; why is the bare message, to which error() adds the
// program's name.
struct BadValue {
  std::string why;
};

// Compares spellings, not numbers, so 08 or +8 is refused. The speaker's 7 passes here whatever
// the device, as --device may come later; parse_play_command_line matches the two.
std::uint8_t parse_rate(std::string_view text) {
  for (std::uint8_t rate : menu_rates_khz)
    if (text == std::to_string(rate)) return rate;
  if (text == std::to_string(pc_speaker_rate_khz)) return pc_speaker_rate_khz;
  throw BadValue{"--rate takes 8, 10, 14, 16, 20 or 25 (7 for the speaker)"};
}

// The options of `dravel-play`.
constexpr OptionRule<PlayCommandLine> option_rules[] = {
    {{.name = "help", .short_name = 'h'},
     [](PlayCommandLine& c, std::string_view) { c.action = PlayCommandLine::Action::help; }},
    {{.name = "version"}, [](PlayCommandLine& c, std::string_view) { c.action = PlayCommandLine::Action::version; }},
    {{.name = "info"}, [](PlayCommandLine& c, std::string_view) { c.options.info = true; }},
    {{.name = "json"}, [](PlayCommandLine& c, std::string_view) { c.options.json = true; }},
    {{.name = "device", .takes_value = true},
     [](PlayCommandLine& c, std::string_view v) {
       auto output = sound_output_named(v);
       if (!output) throw BadValue{"--device takes lpt1, lpt2, sb or speaker"};
       c.options.output = *output;
     }},
    {{.name = "rate", .takes_value = true},
     [](PlayCommandLine& c, std::string_view v) { c.options.rate_khz = parse_rate(v); }},
    {{.name = {}, .short_name = 'o', .takes_value = true},
     [](PlayCommandLine& c, std::string_view v) {
       // An empty wav stands for live play, so an empty name has to stop here.
       if (v.empty()) throw BadValue{"-o takes a file name"};
       c.options.wav = v;
     }},
    {{.name = "seconds", .takes_value = true},
     [](PlayCommandLine& c, std::string_view v) {
       c.options.length = parse_seconds(v);
       // Left empty, the length would mean the whole song, so text that does not parse must be an
       // error.
       if (!c.options.length) throw BadValue{"--seconds takes a number of seconds up to a day, e.g. 30 or 174.58688"};
     }},
};

PlayCommandLine error(std::string message) {
  return {PlayCommandLine::Action::error, {}, "dravel-play: " + message + " (see dravel-play --help)"};
}

// True for empty text, which lets "30." and ".5" through; signs and a second dot fail.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PlayCommandLine parse_play_command_line(std::span<const std::string_view> arguments) {
  ParsedArguments parsed = parse_arguments(option_rules, arguments);
  if (!parsed.error.empty()) return error(parsed.error);

  PlayCommandLine command_line;
  for (const ParsedArguments::Option& option : parsed.options) {
    try {
      option_rules[option.form].apply(command_line, option.value);
    } catch (const BadValue& bad) {
      return error(bad.why);
    }
    // Leaves before the operand checks, so --help needs no file. Options after it are not applied:
    // a wrong rate there goes unreported, while one before it is an error.
    if (command_line.action != PlayCommandLine::Action::run) return {command_line.action, {}, {}};
  }
  if (parsed.operands.empty()) return error("no module file given");
  if (parsed.operands.size() > 1) return error("one module file at a time");

  PlayOptions& options = command_line.options;
  if (options.json && !options.info) return error("--json goes with --info");
  options.file = parsed.operands.front();
  const bool speaker = options.output == SoundOutput::speaker;
  // 0 means no --rate was given. It has to be filled in before rate and device are matched below.
  if (options.rate_khz == 0) options.rate_khz = speaker ? pc_speaker_rate_khz : default_rate_khz;
  if (options.info && options.wav == "-") return error("--info prints on standard output, which -o - takes");
  // Refuses when just one side is true: the speaker at 8 kHz gets the first message, another
  // device at 7 kHz the second.
  if (speaker != (options.rate_khz == pc_speaker_rate_khz)) {
    return error(speaker ? "the speaker plays at 7 kHz only" : "7 kHz is the speaker's rate");
  }
  return command_line;
}

std::optional<Ticks> parse_seconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction)) return std::nullopt;
  Ticks seconds = 0;
  if (!whole.empty()) {
    // A number too large for Ticks comes back as an error. The end needs no check, since whole is
    // digits only.
    auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    if (error != std::errc{} || seconds > longest_length_seconds) return std::nullopt;
  }
  // Twice the fraction in ticks, rounded down, from the last digit to the first:
  // for a whole n, floor((n + x) / 10) = floor((n + floor(x)) / 10), so the
  // carried floor loses nothing and no decimal is too many.
  Ticks twice_fraction_ticks = 0;
  for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit) {
    twice_fraction_ticks = (Ticks(*digit - '0') * 2 * ticks_per_second + twice_fraction_ticks) / 10;
  }
  // Adding one and halving rounds to the nearest, halves upward. With 100 ticks a second, .256
  // would carry 120, 112, 51 and give 26; .999 would carry 180, 198, 199 and give 100, a full
  // second.
  const Ticks ticks = seconds * ticks_per_second + (twice_fraction_ticks + 1) / 2;
  // 86400.5 passes the check on whole seconds and is refused here; 86400 itself is allowed.
  if (ticks > longest_length_seconds * ticks_per_second) return std::nullopt;
  return ticks;
}

// The statuses come from the constants the program exits with.
std::string play_help_text() {
  const auto s = [](int status) { return std::to_string(status); };
  return R"(Usage: dravel-play [OPTION]... FILE
Plays a four-channel MOD file through the virtual PC's module player: live
through the sound card, or into a WAV file.

  --device lpt1|lpt2|sb|speaker  sound device (default sb)
  --rate 8|10|14|16|20|25        output rate in kHz (default 25; the speaker
                                 always plays at 7)
  -o FILE.wav                    write what the device sent, as heard ()" +
         s(AudioPath::rate_hz / 1000) + R"( kHz,
                                 16-bit) rather than play it live; -o -
                                 writes it to standard output
  --seconds N                    length to play, e.g. 30 or 174.58688 (default:
                                 the song once through, until it jumps back)
  --info                         print what the loader made of the file: the
                                 song and the samples that hold sound (and play
                                 nothing unless -o is given)
  --json                         with --info: the loader's whole table as JSON,
                                 every sample slot included
  -h, --help                     show this help and exit
  --version                      show the version and exit

Exit status:
)" + exit_status_row("0", "the song was played or written, or the file described") +
         exit_status_row(s(front_end_failure_status),
                         "the file cannot be opened or is not a module this player can\ntake; no Sound "
                         "Blaster answered; no sound device; the WAV file\ncannot be written") +
         exit_status_row(s(usage_status), "a wrong option") +
         exit_status_row(s(stopped_by_signal_status(SIGINT)) + ", " + s(stopped_by_signal_status(SIGTERM)) + ", " +
                             s(stopped_by_signal_status(SIGHUP)),
                         "ended by SIGINT (Ctrl-C), SIGTERM, SIGHUP; the WAV file holds\nwhat was played");
}

std::string play_version_text() { return "dravel-play " DRAVEL_VERSION "\n"; }

}  // namespace dravel
