// Writes the seed corpus of each fuzz target: hand-made inputs that reach the
// interesting paths (both module kinds, loops, effects, truncations, damaged
// picture streams), plus the show's generated data files when a directory of them
// is given.
//
//   make_fuzz_seeds OUT_DIR [DATA_DIR]

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "fixtures.hpp"
#include "show_input.hpp"

namespace {

using namespace dravel::fuzzing;
namespace fs = std::filesystem;

void write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<Bytes> read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes prefixed(std::initializer_list<std::uint8_t> head, const Bytes& body) {
  Bytes b(head);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes cut(Bytes b, std::size_t size) {
  b.resize(std::min(size, b.size()));
  return b;
}

void picture_seeds(const fs::path& dir, const std::optional<Bytes>& generated) {
  const Bytes picture = tiny_picture_file();
  write(dir / "complete", picture);
  write(dir / "truncated", cut(picture, picture.size() / 2));
  write(dir / "cut_inside_run", cut(picture, picture.size() - 1));
  Bytes overflowing = picture;
  overflowing.insert(overflowing.end() - 3, {0xFF, 255, 9});
  write(dir / "overflowing_run", overflowing);
  write(dir / "header_only", cut(picture, 6));
  if (generated) write(dir / "generated", *generated);
}

void module_seeds(const fs::path& dir, const std::optional<Bytes>& generated) {
  // The first byte chooses the rate.
  write(dir / "m.k._8khz", prefixed({1}, tiny_module(31)));
  write(dir / "m.k._25khz", prefixed({6}, tiny_module(31, 3, 3)));
  write(dir / "fifteen_samples_7khz", prefixed({0}, tiny_module(15)));
  write(dir / "speed_zero", prefixed({2}, tiny_module(31, 1, 0)));
  write(dir / "truncated_samples", prefixed({3}, cut(tiny_module(31), 1084 + 2048 + 50)));
  write(dir / "truncated_patterns", prefixed({4}, cut(tiny_module(31), 1084 + 1500)));
  Bytes many_patterns = tiny_module(31);
  many_patterns[950] = 1;
  many_patterns[952] = 63;
  write(dir / "pattern_63", prefixed({5}, many_patterns));
  // A last signature byte "4" marks 31 samples too; a first byte "4" alone does not.
  Bytes ends_in_4 = tiny_module(31);
  std::copy_n("FLT4", 4, ends_in_4.begin() + 1080);
  write(dir / "signature_flt4", prefixed({2}, ends_in_4));
  Bytes starts_with_4 = tiny_module(15);
  std::copy_n("4CHX", 4, starts_with_4.begin() + 1080);
  write(dir / "fifteen_samples_signature_4chx", prefixed({3}, starts_with_4));
  Bytes no_song = tiny_module(31);
  no_song[950] = 0;
  write(dir / "song_length_0", prefixed({4}, no_song));
  Bytes huge_samples = tiny_module(31);
  for (std::size_t r = 0; r < 31; ++r) {
    huge_samples[20 + 30 * r + 22] = 0x7F;  // a length of 0x7FFF words, big-endian
    huge_samples[20 + 30 * r + 23] = 0xFF;
  }
  write(dir / "samples_beyond_memory", prefixed({5}, huge_samples));
  if (generated) write(dir / "generated", prefixed({1}, *generated));
}

// The show runs on the small files made here; each seed replaces one of them,
// by itself, by the generated file or by a damaged one.
void show_seeds(const fs::path& dir, const std::array<std::optional<Bytes>, 4>& generated) {
  const std::array<Bytes, 4> files{tiny_scroll_font(), tiny_picture_file(), tiny_text_font(), tiny_module()};
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string name = show_file_names[f];
    write(dir / (name + "_lpt1"), prefixed({show_run_byte0(f, 0, 0), show_run_byte1(8, false)}, files[f]));
    write(dir / (name + "_blaster_esc"), prefixed({show_run_byte0(f, 2, 5), show_run_byte1(12, true)}, files[f]));
    if (generated[f])
      write(dir / (name + "_generated_speaker"),
            prefixed({show_run_byte0(f, 3, 0), show_run_byte1(16, false)}, *generated[f]));
  }
  write(dir / "text_font_short", prefixed({show_run_byte0(2, 0, 3), show_run_byte1(4, false)}, cut(files[2], 100)));
  write(dir / "module_truncated",
        prefixed({show_run_byte0(3, 1, 2), show_run_byte1(4, false)}, cut(files[3], 1084 + 1500)));
  write(dir / "picture_truncated",
        prefixed({show_run_byte0(1, 0, 1), show_run_byte1(4, false)}, cut(files[1], files[1].size() / 2)));
}

// Programs for the bus: a divisor byte, then operations of three bytes (see
// shortcuts_fuzz.cpp), one of each kind and a few mixes.
void shortcuts_seeds(const fs::path& dir) {
  write(dir / "each_operation", {47, 0, 0, 0, 1, 0,  0, 2, 2, 0x80, 3, 0, 0, 0, 3, 8, 0, 4, 4, 1, 5, 1, 2,
                                 3,  6, 1, 4, 7, 28, 9, 8, 1, 0,    9, 0, 0, 3, 8, 0, 9, 1, 0, 1, 1, 0});
  write(dir / "dsp_reset_then_answer", {32, 4, 4, 1, 4, 4, 0, 2, 3, 0xFF, 0xAA, 40, 2, 3, 0xFF, 0xAA, 255});
  write(dir / "keys_while_polling", {100, 7, 1, 3, 7, 0x81, 9, 2, 1, 0xFF, 0x01, 200, 1, 1, 0, 8, 40, 0});
  write(dir / "retrace_waits", {64, 3, 8, 0, 3, 0, 0, 3, 8, 0, 3, 8, 0, 1, 0, 0, 1, 1, 0, 6, 2, 200});
  write(dir / "watched_count", {47, 3,    0x80, 3, 3, 0x85, 1, 3, 0x86, 15, 9, 0, 0, 3,    0x80, 9,
                                3,  0x81, 200,  0, 1, 0,    0, 1, 0,    9,  1, 0, 3, 0x84, 0});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make_fuzz_seeds OUT_DIR [DATA_DIR]\n";
    return 2;
  }
  const fs::path out = argv[1];
  std::array<std::optional<Bytes>, 4> generated{};
  if (argc == 3)
    for (std::size_t f = 0; f < 4; ++f) generated[f] = read(fs::path(argv[2]) / show_file_names[f]);

  try {
    for (const char* target : {"picture", "module_loader", "module_playback", "show", "shortcuts"}) {
      fs::remove_all(out / target);
      fs::create_directories(out / target);
    }
    picture_seeds(out / "picture", generated[1]);
    // The two module targets read the same inputs.
    module_seeds(out / "module_loader", generated[3]);
    module_seeds(out / "module_playback", generated[3]);
    show_seeds(out / "show", generated);
    shortcuts_seeds(out / "shortcuts");
  } catch (const std::exception& e) {
    std::cerr << "make_fuzz_seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
