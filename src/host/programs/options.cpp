#include "host/programs/options.hpp"

#include <charconv>
#include <csignal>

#include "host/programs/option_parser.hpp"
#include "host/runs/exit_status.hpp"
#include "host/runs/pc_keys.hpp"
#include "host/window/window_keys.hpp"
#include "platform/audio_path.hpp"
#include "platform/machine.hpp"
#include "show/show_run.hpp"

#ifndef DRAVEL_VERSION
#define DRAVEL_VERSION "0"
#endif

namespace dravel {
namespace {

constexpr std::uint16_t smallest_memory_kib = 128;
constexpr std::uint16_t largest_memory_kib = 640;
constexpr std::uint32_t longest_headless_seconds = 1'000'000;  // 11 days: any show, and ticks to spare

struct BadValue {
  std::string why;
};

template <typename T>
std::optional<T> parse_number(std::string_view text, int base) {
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A port address in hexadecimal (378 or 0x378), or "none".
std::uint16_t parse_port(std::string_view text) {
  if (text == "none") return 0;
  auto port = parse_number<std::uint16_t>(text, 16);
  if (!port || *port == 0) throw BadValue{"expected a port in hex (e.g. 378) or none"};
  return *port;
}

std::uint16_t parse_sound_blaster(std::string_view text) {
  std::uint16_t base = parse_port(text);
  if (base != 0 && base != 0x220 && base != 0x230 && base != 0x240 && base != 0x250) {
    throw BadValue{"the card's base is 220, 230, 240 or 250 (or none)"};
  }
  return base;
}

std::uint64_t parse_frame(std::string_view text) {
  auto frame = parse_number<std::uint64_t>(text, 10);
  if (!frame) throw BadValue{"expected a frame number"};
  return *frame;
}

bool has_extension(const std::filesystem::path& file, std::initializer_list<std::string_view> extensions) {
  std::string extension = file.extension().string();
  for (std::string_view e : extensions) {
    if (extension == e) return !file.stem().empty();
  }
  return false;
}

Snapshot parse_snapshot(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) throw BadValue{"expected FRAME:FILE.png"};
  Snapshot snapshot{parse_frame(text.substr(0, colon)), std::filesystem::path(text.substr(colon + 1))};
  if (!has_extension(snapshot.file, {".png"})) throw BadValue{"expected FRAME:FILE.png"};
  return snapshot;
}

BeamFile parse_beam(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) throw BadValue{"expected FRAME:FILE.png or FRAME:FILE.json"};
  BeamFile beam{parse_frame(text.substr(0, colon)), std::filesystem::path(text.substr(colon + 1))};
  if (!has_extension(beam.file, {".png", ".json"})) throw BadValue{"expected FRAME:FILE.png or FRAME:FILE.json"};
  return beam;
}

std::vector<KeyStroke> parse_keys(std::string_view text) {
  std::vector<KeyStroke> keys;
  for (char c : text) {
    auto key = key_for_character(static_cast<unsigned char>(c));
    if (!key) throw BadValue{"only ASCII characters can be typed"};
    keys.push_back(*key);
  }
  return keys;
}

// The options of `dravel`.
constexpr OptionRule<CommandLine> option_rules[] = {
    {{.name = "help", .short_name = 'h'},
     [](CommandLine& c, std::string_view) { c.action = CommandLine::Action::help; }},
    {{.name = "version"}, [](CommandLine& c, std::string_view) { c.action = CommandLine::Action::version; }},
    {{.name = "keys", .takes_value = true}, [](CommandLine& c, std::string_view v) { c.options.keys = parse_keys(v); }},
    {{.name = "data", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       if (v.empty()) throw BadValue{"expected a directory"};
       c.options.data_directory = std::filesystem::path(v);
     }},
    {{.name = "lpt1", .takes_value = true},
     [](CommandLine& c, std::string_view v) { c.options.lpt1_port = parse_port(v); }},
    {{.name = "lpt2", .takes_value = true},
     [](CommandLine& c, std::string_view v) { c.options.lpt2_port = parse_port(v); }},
    {{.name = "sb", .takes_value = true},
     [](CommandLine& c, std::string_view v) { c.options.sound_blaster_base = parse_sound_blaster(v); }},
    {{.name = "memory", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       auto kib = parse_number<std::uint16_t>(v, 10);
       if (!kib || *kib < smallest_memory_kib || *kib > largest_memory_kib) {
         throw BadValue{"expected KiB from 128 to 640"};
       }
       c.options.memory_kib = *kib;
     }},
    {{.name = "esc-at", .takes_value = true},
     [](CommandLine& c, std::string_view v) { c.options.esc_at_frame = parse_frame(v); }},
    {{.name = "snap", .takes_value = true},
     [](CommandLine& c, std::string_view v) { c.options.capture.snapshots.push_back(parse_snapshot(v)); }},
    {{.name = "beam", .takes_value = true},
     [](CommandLine& c, std::string_view v) { c.options.capture.beams.push_back(parse_beam(v)); }},
    {{.name = "wav", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       if (v != "-" && !has_extension(v, {".wav"})) throw BadValue{"expected FILE.wav, or - for standard output"};
       c.options.capture.wav = std::filesystem::path(v);
     }},
    {{.name = "record", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       if (!has_extension(v, {".mp4", ".mkv"})) throw BadValue{"expected FILE.mp4 or FILE.mkv"};
       c.options.capture.video = std::filesystem::path(v);
     }},
    {{.name = "trace", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       if (!has_extension(v, {".json"})) throw BadValue{"expected FILE.json"};
       c.options.trace_file = std::filesystem::path(v);
     }},
    {{.name = "seek", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       c.options.seek_frame = parse_frame(v);
       if (*c.options.seek_frame == 0) throw BadValue{"expected a frame from 1"};
     }},
    {{.name = "max-seconds", .takes_value = true},
     [](CommandLine& c, std::string_view v) {
       auto seconds = parse_number<std::uint32_t>(v, 10);
       if (!seconds || *seconds == 0 || *seconds > longest_headless_seconds) {
         throw BadValue{"expected whole seconds from 1 to " + std::to_string(longest_headless_seconds)};
       }
       c.options.max_seconds = *seconds;
     }},
    {{.name = "headless"}, [](CommandLine& c, std::string_view) { c.options.headless = true; }},
    {{.name = "integer-scale"}, [](CommandLine& c, std::string_view) { c.options.integer_scale = true; }},
    {{.name = "fullscreen"}, [](CommandLine& c, std::string_view) { c.options.fullscreen = true; }},
};

CommandLine error(std::string message) {
  return CommandLine{CommandLine::Action::error, {}, "dravel: " + message + " (see dravel --help)"};
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  ParsedArguments parsed = parse_arguments(option_rules, arguments);
  if (!parsed.error.empty()) return error(parsed.error);

  // In the order given, so that --help is taken up to the first wrong value.
  CommandLine command_line;
  for (const ParsedArguments::Option& option : parsed.options) {
    const OptionRule<CommandLine>& rule = option_rules[option.form];
    try {
      rule.apply(command_line, option.value);
    } catch (const BadValue& bad) {
      return error("--" + std::string(rule.form.name) + " '" + option.value + "': " + bad.why);
    }
    if (command_line.action != CommandLine::Action::run) return {command_line.action, {}, {}};
  }
  if (!parsed.operands.empty()) return error("unexpected argument '" + parsed.operands.front() + "'");
  const Options& options = command_line.options;
  if (options.headless && options.seek_frame) return error("--seek is for the window");
  if (!options.headless && options.max_seconds) return error("--max-seconds is for --headless");
  if (!options.headless && !options.capture.beams.empty())
    return error("--beam is for --headless (the window's inspector shows the beam)");
  return command_line;
}

// The statuses come from the constants the program exits with, so that the two
// cannot drift apart.
std::string help_text() {
  const auto s = [](int status) { return std::to_string(status); };
  static_assert(window_closed_status == 0, "the table gives the show's end and the closed window one row");
  return R"(Usage: dravel [OPTION]...
Runs the Dravel music demo on a virtual PC: a window with sound, or headless.

The PC:
  --data DIR            the emulated current directory, holding Dravel.002 to
                        Dravel.005 (default: the first that holds them of the
                        current directory, data/ beside the program and the
                        installed data)
  --lpt1 PORT|none      LPT1 port address in hex as the BIOS reports it (378)
  --lpt2 PORT|none      LPT2 port address (278)
  --sb BASE|none        Sound Blaster base port: 220, 230, 240 or 250 (220)
  --memory KIB          conventional memory, 128 to 640 (640)

Keys:
  --keys TEXT           type TEXT first (e.g. --keys 36), then read keys from
                        standard input; a key needed after input has ended ends
                        the run with status )" +
         s(status_input_ended) + R"(
  --esc-at FRAME        press Esc at the start of that frame (70.086 frames a
                        second from power-on; the key is released a frame later)

Output:
  --headless            no window and no sound device: run in virtual time as
                        fast as the host can, then report the frames and the
                        scenes on standard error
  --snap FRAME:FILE.png save that frame as composed: 320 x 400 scan lines, not
                        scaled to 4:3 (repeatable)
  --beam FRAME:FILE.png|json
                        with --headless: save where the beam was at every port
                        access, interrupt and wait of that frame, as the
                        inspector's Beam panel draws it (.png) or as its data
                        (.json) (repeatable)
  --wav FILE.wav        save the sound as heard ()" +
         s(AudioPath::rate_hz / 1000) +
         R"( kHz mono); - for standard
                        output, the PC's text then going to standard error
  --record FILE.mp4|mkv record the whole run as a video, every frame at
                        70.086 Hz, shown at 4:3, with its sound (needs ffmpeg)
  --trace FILE.json     write the run's events in virtual time (frames, timer
                        interrupts, port writes by device, DOS and BIOS calls,
                        scenes) as a Trace Event file for Perfetto
  --max-seconds N       headless: stop a run that goes on past N seconds of
                        virtual time, with status )" +
         s(headless_bound_status) + " (default " + s(default_max_seconds) +
         R"()
  --seek FRAME          in the window: go to that frame once the window is open
                        (the run replays to it headless in well under a second)
  --integer-scale       scale the window's picture by whole factors only
  --fullscreen          start full screen

  --help                show this help and exit
  --version             show the version and exit

Keys in the window:
)" + window_keys_help() +
         R"(
Exit status:
)" + exit_status_row("0", "the show ended (by itself or by Esc), or the window was closed") +
         exit_status_row(s(front_end_failure_status),
                         "a front-end failure: no display, no ffmpeg, a file not written") +
         exit_status_row(s(usage_status), "a wrong option, or a --data that names no directory") +
         exit_status_row(s(exit_file_missing) + " to " + s(exit_no_sound_blaster),
                         "the demo could not run: a data file missing or unreadable (" + s(exit_file_missing) +
                             "),\ntoo short or damaged (" + s(exit_file_damaged) + "), not enough memory (" +
                             s(exit_out_of_memory) + "), no Sound\nBlaster (" + s(exit_no_sound_blaster) + ")") +
         exit_status_row(s(status_input_ended), "a key was needed after input had ended") +
         exit_status_row(s(headless_bound_status), "a headless run went on past --max-seconds") +
         exit_status_row(s(stopped_by_signal_status(SIGINT)) + ", " + s(stopped_by_signal_status(SIGTERM)) + ", " +
                             s(stopped_by_signal_status(SIGHUP)),
                         "ended by SIGINT (Ctrl-C), SIGTERM, SIGHUP");
}

std::string version_text() { return "dravel " DRAVEL_VERSION "\n"; }

}  // namespace dravel
