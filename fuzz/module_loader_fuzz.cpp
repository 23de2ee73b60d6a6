// A hostile module, loaded and not played. The loader must call it damaged when its
// header, song or patterns are not whole, and load it when they are and its samples
// fit in memory; a damaged module gives back every block it took. A loaded module
// must hold what the file says, converted: the header, every pattern cell, every
// sample's bytes and padding, the steps for the rate; and its tables must keep the
// player inside its blocks, which must not overlap. A second load gives the first
// one's sample blocks back before taking the next module's.
//
// Input: one byte choosing the output rate, then the module file (module_input.hpp).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fixtures.hpp"
#include "module_input.hpp"
#include "platform/machine.hpp"
#include "player/module_loader.hpp"
#include "player/player_data.hpp"
#include "reused_machine.hpp"
#include "temp_directory.hpp"

namespace {

using namespace dravel;
using File = std::span<const std::uint8_t>;

constexpr std::size_t header_bytes = 1084;
constexpr std::size_t small_records_bytes = 470;  // a 15-sample module's title and records
constexpr std::size_t small_header_bytes = 600;
constexpr std::size_t pattern_bytes = 1024;
constexpr std::size_t max_patterns = 64;
constexpr std::size_t max_song_length = 128;
constexpr std::uint16_t pattern_block_paragraphs = 0xFFFF / 16 + 4;
constexpr std::uint32_t padding_bytes = 4;
constexpr char reload_file_name[] = "Tiny.mod";
constexpr std::size_t reload_samples = 3;  // in fuzzing::tiny_module()

void check(bool condition) {
  if (!condition) std::abort();
}

std::uint16_t big_endian16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// Sample i's length in bytes as its record in the header gives it.
std::uint32_t recorded_length(const PlayerData& player, std::size_t i) {
  return std::uint32_t{big_endian16(&player.module_header[20 + 30 * i + 22])} * 2;
}

// What the loader needs of the file before it can load: a whole header, a song of 1
// to 128 orders, at most 64 patterns and all of them in the file.
struct Layout {
  bool whole = false;
  bool has_31_samples = false;
  std::size_t patterns_at = 0;
  std::size_t pattern_count = 0;
};

Layout layout_of(File file) {
  Layout l;
  if (file.size() < header_bytes) return l;
  l.has_31_samples = file[header_signature] == 'M' || file[header_signature + 3] == '4';
  l.patterns_at = l.has_31_samples ? header_bytes : small_header_bytes;
  const std::size_t song_at = l.has_31_samples ? header_song_length : small_records_bytes;
  const std::size_t song_length = file[song_at];
  if (song_length == 0 || song_length > max_song_length) return l;
  const auto orders = file.begin() + std::ptrdiff_t(song_at + 2);
  l.pattern_count = std::size_t(*std::max_element(orders, orders + std::ptrdiff_t(song_length))) + 1;
  l.whole = l.pattern_count <= max_patterns && file.size() >= l.patterns_at + l.pattern_count * pattern_bytes;
  return l;
}

std::uint8_t* block_bytes(Machine& pc, std::uint16_t segment) {
  return pc.memory.data() + (std::uint32_t{segment} << 4);
}

// The header buffer has a 31-sample module's layout whichever kind the file is.
void check_header(const PlayerData& player, File file, const Layout& l) {
  const auto& header = player.module_header;
  if (l.has_31_samples) {
    check(std::equal(header.begin(), header.end(), file.begin()));
  } else {
    check(std::equal(header.begin(), header.begin() + small_records_bytes, file.begin()));
    const auto song = file.begin() + small_records_bytes;
    check(std::equal(song, song + (small_header_bytes - small_records_bytes), header.begin() + header_song_length));
  }
}

std::uint8_t note_for_period(std::uint16_t period) {
  static const std::array<std::uint8_t, 4096> notes = [] {
    std::array<std::uint8_t, 4096> n{};
    for (std::size_t i = 1; i < period_table.size(); ++i) n[period_table[i]] = std::uint8_t(i);
    return n;
  }();
  return notes[period & 0xFFF];
}

void check_patterns(Machine& pc, const PlayerData& player, File file, const Layout& l) {
  check(player.pattern_count == l.pattern_count);
  const std::uint8_t* cells = block_bytes(pc, player.pattern_block);
  const std::uint8_t* from = file.data() + l.patterns_at;
  for (std::size_t at = 0; at < l.pattern_count * pattern_bytes; at += 4) {
    const std::uint8_t* in = from + at;
    const std::uint8_t* out = cells + at;
    const auto sample = std::uint8_t((in[0] & 0xF0) | in[2] >> 4);
    check(out[0] == note_for_period(std::uint16_t((in[0] & 0x0F) << 8 | in[1])));
    check(out[1] == std::uint8_t(in[2] << 4));
    check(out[2] == in[3]);
    // A sample number beyond the table must not become one inside it by wrapping.
    check(sample <= 31 ? out[3] == 2 * sample : out[3] <= 62 && out[3] % 2 == 0);
  }
}

// Each sample holds its file bytes made unsigned (the zero level where the file ran
// out), then four copies of its last byte; its loop lies inside it.
void check_samples(Machine& pc, const PlayerData& player, File file, const Layout& l) {
  const SampleTable& samples = player.samples;
  std::size_t data_at = l.patterns_at + l.pattern_count * pattern_bytes;
  for (std::size_t i = 0; i < samples.block.size(); ++i) {
    const std::uint32_t file_length = recorded_length(player, i);
    const std::uint16_t length = samples.length[i];
    check(length <= file_length && (file_length > 0xFFFE || length == file_length));
    check((samples.block[i] != 0) == (length != 0));
    check(samples.default_volume[i] <= max_volume);
    check(samples.loop_start[i] <= samples.loop_end[i] && samples.loop_end[i] <= length);
    const std::uint8_t* bytes = block_bytes(pc, samples.block[i]);
    for (std::uint32_t j = 0; j < length; ++j) {
      const std::size_t in = data_at + j;
      check(bytes[j] == std::uint8_t((in < file.size() ? file[in] : 0) + 0x80));
    }
    if (length != 0)
      for (std::uint32_t j = 0; j < padding_bytes; ++j) check(bytes[length + j] == bytes[length - 1]);
    data_at += file_length;
  }
}

void check_steps(const PlayerData& player) {
  for (std::size_t i = 0; i < player.step_table.size(); ++i)
    check(player.step_table[i] == note_frequency_table[i] * 8 / player.PlaybackRate);
}

// The program block, the pattern block and the sample blocks lie apart, each behind
// its control block, all below the top of memory.
void check_blocks_apart(Machine& pc, const PlayerData& player) {
  struct Extent {
    std::uint32_t first, end;
  };
  const std::uint32_t program = pc.program_segment();
  const std::uint32_t patterns = player.pattern_block;
  std::vector<Extent> extents{{program, program + fuzzing::program_paragraphs},
                              {patterns, patterns + pattern_block_paragraphs}};
  for (std::size_t i = 0; i < player.samples.block.size(); ++i)
    if (const std::uint16_t b = player.samples.block[i])
      extents.push_back({b, b + (player.samples.length[i] >> 4) + 2u});
  std::sort(extents.begin(), extents.end(), [](Extent a, Extent b) { return a.first < b.first; });
  for (std::size_t i = 0; i + 1 < extents.size(); ++i) check(extents[i].end < extents[i + 1].first);
  check(extents.back().end <= pc.top_of_memory());
}

// Whether the samples the header names surely fit in `free_paragraphs`, each block
// behind a control block of its own.
bool samples_fit(const PlayerData& player, std::uint32_t free_paragraphs) {
  std::uint32_t needed = 0;
  for (std::size_t i = 0; i < player.samples.block.size(); ++i) {
    const std::uint32_t file_length = recorded_length(player, i);
    if (file_length != 0) needed += (file_length >> 4) + 3;
  }
  return needed <= free_paragraphs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzzing::module_input_header) return -1;
  static const auto scratch = testing::TempDirectory::in_memory();
  static const fuzzing::Bytes reload = fuzzing::tiny_module();
  static fuzzing::ReusedMachine machine({.data_directory = scratch.path()});
  const File file(data + fuzzing::module_input_header, size - fuzzing::module_input_header);
  scratch.write(fuzzing::module_file_name, {file.data(), file.size()});
  scratch.write(reload_file_name, reload);

  Machine& pc = machine.restore();
  auto [player, name] = fuzzing::prepare_module_run(pc, fuzzing::rate_from(data[0]));
  const std::size_t blocks_before = pc.dos.arena().blocks_in_use();
  const std::uint32_t free_before = pc.dos.arena().free_paragraphs();

  const std::uint16_t result = load_module(pc, player, name);
  check(pc.dos.open_files() == 0);
  check(result == 0 || result == module_damaged);
  check(player.module_loaded == (result == 0 ? 1 : 0));
  const Layout layout = layout_of(file);
  if (file.size() >= header_bytes) check_header(player, file, layout);
  if (!layout.whole)
    check(result == module_damaged);
  else if (samples_fit(player, free_before))
    check(result == 0);
  if (result == module_damaged) {
    check(pc.dos.arena().blocks_in_use() == blocks_before);
  } else {
    check_patterns(pc, player, file, layout);
    check_samples(pc, player, file, layout);
    check_steps(player);
    check_blocks_apart(pc, player);
  }

  check(load_module(pc, player, fuzzing::place_file_name(pc, 0x90, reload_file_name)) == 0);
  check(pc.dos.arena().blocks_in_use() == blocks_before + reload_samples);
  check(pc.dos.open_files() == 0);

  free_samples(pc, player);
  free_pattern_block(pc, player);
  check(pc.dos.arena().blocks_in_use() == blocks_before - 1);
  return 0;
}
