/*
 * Turns the arguments into an Options value, a request for help or the version, or an error
 * message. Two tables map option names to setters, one for flags and one for options that take a
 * value; parse_command_line finds the setter and runs it on the options gathered so far. The value
 * parsers throw BadValue on bad text, which parse_command_line catches and turns into an error
 * result. A repeated option replaces its earlier value, except that snapshots add up.
 */
#include "platform/host/options.hpp"

#include <charconv>
#include <functional>
#include <map>

#include "platform/host/pc_keys.hpp"

#ifndef DRAVEL_VERSION
#define DRAVEL_VERSION "0"
#endif

namespace dravel {
namespace {

// Both limits are inclusive. Machine clamps to the same range, so a size accepted here reaches it
// unchanged; the message in the --memory setter repeats the numbers as text.
constexpr std::uint16_t smallest_memory_kib = 128;
constexpr std::uint16_t largest_memory_kib = 640;

// `why` becomes the end of the message, after the option's name and the quoted value.
struct BadValue {
  std::string why;
};

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" is caught by comparing `end`. A value too large for T, such as 70000 for 16 bits, comes
// back as an error too.
template <typename T>
std::optional<T> parse_number(std::string_view text, int base) {
  // from_chars knows no 0x prefix: it would read "0x378" as 0 and stop at the x. A bare "0x"
  // becomes empty and is refused below.
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A port address in hexadecimal (378 or 0x378), or "none".
std::uint16_t parse_port(std::string_view text) {
  // Zero means no port to the machine, so a typed 0 is refused and "none" is the one way to ask
  // for it.
  if (text == "none") return 0;
  auto port = parse_number<std::uint16_t>(text, 16);
  if (!port || *port == 0) throw BadValue{"expected a port in hex (e.g. 378) or none"};
  return *port;
}

// The digits are hexadecimal even without a prefix, so "220" gives 0x220. The 0 from "none" passes
// the check.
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

// Case counts, so "a.PNG" does not match ".png". A file named just ".png" is refused as well: the
// library takes such a name as all stem, with no extension.
bool has_extension(const std::filesystem::path& file, std::initializer_list<std::string_view> extensions) {
  std::string extension = file.extension().string();
  for (std::string_view e : extensions) {
    if (extension == e) return !file.stem().empty();
  }
  return false;
}

Snapshot parse_snapshot(std::string_view text) {
  // The first colon splits, so the file name may hold others: "120:a:b.png" is frame 120 and file
  // "a:b.png".
  auto colon = text.find(':');
  if (colon == std::string_view::npos) throw BadValue{"expected FRAME:FILE.png"};
  Snapshot snapshot{parse_frame(text.substr(0, colon)), std::filesystem::path(text.substr(colon + 1))};
  if (!has_extension(snapshot.file, {".png"})) throw BadValue{"expected FRAME:FILE.png"};
  return snapshot;
}

std::vector<KeyStroke> parse_keys(std::string_view text) {
  std::vector<KeyStroke> keys;
  for (char c : text) {
    // Plain char may be signed; the cast keeps bytes from 0x80 up from turning negative.
    auto key = key_for_character(static_cast<unsigned char>(c));
    if (!key) throw BadValue{"only ASCII characters can be typed"};
    keys.push_back(*key);
  }
  return keys;
}

using ValueSetter = std::function<void(Options&, std::string_view)>;
using FlagSetter = std::function<void(Options&)>;

// Built on the first call and kept. The keys are views of string literals, which live as long as
// the program.
const std::map<std::string_view, ValueSetter>& value_options() {
  static const std::map<std::string_view, ValueSetter> table = {
      {"--keys", [](Options& o, std::string_view v) { o.keys = parse_keys(v); }},
      {"--data", [](Options& o, std::string_view v) {
         if (v.empty()) throw BadValue{"expected a directory"};
         o.data_directory = std::filesystem::path(v);
       }},
      {"--lpt1", [](Options& o, std::string_view v) { o.lpt1_port = parse_port(v); }},
      {"--lpt2", [](Options& o, std::string_view v) { o.lpt2_port = parse_port(v); }},
      {"--sb", [](Options& o, std::string_view v) { o.sound_blaster_base = parse_sound_blaster(v); }},
      {"--memory", [](Options& o, std::string_view v) {
         auto kib = parse_number<std::uint16_t>(v, 10);
         if (!kib || *kib < smallest_memory_kib || *kib > largest_memory_kib) {
           throw BadValue{"expected KiB from 128 to 640"};
         }
         o.memory_kib = *kib;
       }},
      {"--esc-at", [](Options& o, std::string_view v) { o.esc_at_frame = parse_frame(v); }},
      {"--snap", [](Options& o, std::string_view v) { o.snapshots.push_back(parse_snapshot(v)); }},
      {"--wav", [](Options& o, std::string_view v) {
         if (!has_extension(v, {".wav"})) throw BadValue{"expected FILE.wav"};
         o.wav_file = std::filesystem::path(v);
       }},
      {"--record", [](Options& o, std::string_view v) {
         // The extension also chooses the sound's codec in ffmpeg_arguments: FLAC for .mkv, else
         // AAC.
         if (!has_extension(v, {".mp4", ".mkv"})) throw BadValue{"expected FILE.mp4 or FILE.mkv"};
         o.record_file = std::filesystem::path(v);
       }},
  };
  return table;
}

const std::map<std::string_view, FlagSetter>& flag_options() {
  static const std::map<std::string_view, FlagSetter> table = {
      {"--headless", [](Options& o) { o.headless = true; }},
      {"--integer-scale", [](Options& o) { o.integer_scale = true; }},
      {"--fullscreen", [](Options& o) { o.fullscreen = true; }},
  };
  return table;
}

// The options come back empty, so settings read before the mistake are dropped.
CommandLine error(std::string message) {
  return CommandLine{CommandLine::Action::error, {}, "dravel: " + message + " (see dravel --help)"};
}

}  // namespace

// `arguments` must not include the program's name, which would be taken for an unknown option. The
// first help, version or error decides the result, and what follows it is not looked at.
CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine command_line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") return {CommandLine::Action::help, {}, {}};
    if (argument == "--version") return {CommandLine::Action::version, {}, {}};

    std::string_view name = argument;
    std::optional<std::string_view> inline_value;
    // The first equals sign splits, so "--keys=a=b" types "a=b". "--data=" gives an empty value,
    // not a missing one: the setter refuses it and the next argument is left alone.
    if (auto equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      inline_value = argument.substr(equals + 1);
    }
    if (auto flag = flag_options().find(name); flag != flag_options().end()) {
      if (inline_value) return error("option " + std::string(name) + " takes no value");
      flag->second(command_line.options);
      continue;
    }
    auto setter = value_options().find(name);
    if (setter == value_options().end()) return error("unknown option '" + std::string(argument) + "'");
    std::string_view value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < arguments.size()) {
      // Taken as the value even if it starts with dashes: "--keys --help" types the text "--help".
      // The increment keeps the loop from reading it again as an option.
      value = arguments[++i];
    } else {
      return error("option " + std::string(name) + " needs a value");
    }
    try {
      setter->second(command_line.options, value);
    } catch (const BadValue& bad) {
      return error(std::string(name) + " '" + std::string(value) + "': " + bad.why);
    }
  }
  return command_line;
}

// Nothing ties this text to the tables: a new option needs its entry there and its line here.
std::string help_text() {
  return R"(Usage: dravel [OPTION]...
Runs the Dravel music demo on a virtual PC: a window with sound, or headless.

The PC:
  --data DIR            the emulated current directory, holding Dravel.002 to
                        Dravel.005 (default: the current directory if it holds
                        them, else the installed data)
  --lpt1 PORT|none      LPT1 port address in hex as the BIOS reports it (378)
  --lpt2 PORT|none      LPT2 port address (278)
  --sb BASE|none        Sound Blaster base port: 220, 230, 240 or 250 (220)
  --memory KIB          conventional memory, 128 to 640 (640)

Keys:
  --keys TEXT           type TEXT first (e.g. --keys 36), then read keys from
                        standard input; a key needed after input has ended ends
                        the run with status 66
  --esc-at FRAME        press Esc at the start of that frame (70.086 frames a
                        second from power-on; the key is released a frame later)

Output:
  --headless            no window and no sound device: run in virtual time as
                        fast as the host can, then report the frames and the
                        scenes on standard error
  --snap FRAME:FILE.png save that frame as composed: 320 x 400 scan lines, not
                        scaled to 4:3 (repeatable)
  --wav FILE.wav        save the sound as heard (48 kHz mono)
  --record FILE.mp4|mkv record the whole run as a video, every frame at
                        70.086 Hz, shown at 4:3, with its sound (needs ffmpeg)
  --integer-scale       scale the window's picture by whole factors only
  --fullscreen          start full screen (Alt+Enter switches; F12 saves a 4:3
                        screenshot)

  --help                show this help and exit
  --version             show the version and exit

Exit status: 0 after the show (or when the window was closed); 2 to 5 when
the demo could not run (a data file missing or damaged, memory, no Sound
Blaster); 2 also for a wrong option; 1 for a front-end failure (no display,
no ffmpeg, a file not written); 66 when a key was needed after input ended;
130, 143, 129 when ended by SIGINT (Ctrl-C), SIGTERM, SIGHUP.
)";
}

// The literals are joined at compile time, so DRAVEL_VERSION must be defined with its quotes.
std::string version_text() { return "dravel " DRAVEL_VERSION "\n"; }

}  // namespace dravel
