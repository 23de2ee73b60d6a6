#include "player/module_loader.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/bus.hpp"
#include "platform/dos_calls.hpp"
#include "player/player_data.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t header_size = 1084;
constexpr std::uint16_t small_header_records = 470;  // title and records 1 to 15
constexpr std::uint16_t small_header_song = 130;     // song length, restart, order table
constexpr std::uint16_t pattern_block_paragraphs = 0xFFFF / 16 + 4;
constexpr std::uint16_t max_patterns = 64;
constexpr std::uint16_t max_song_length = 128;
constexpr std::uint32_t max_sample_bytes = 65534;
// The mixer reads the byte at a sample's end and then one step on: the step's whole
// bytes plus a carry from its fraction. The highest note at the speaker's 7 kHz, the
// slowest rate, has the largest step; padding that far holds a sample that does not
// loop on its last level.
// (min_element and max_element rather than their ranges forms, which the web
// build's standard library lacks.)
static_assert(pc_speaker_rate_khz < *std::min_element(menu_rates_khz.begin(), menu_rates_khz.end()));
constexpr std::uint16_t largest_step =
    *std::max_element(note_frequency_table.begin(), note_frequency_table.end()) * 8 / pc_speaker_rate_khz;
constexpr std::uint16_t padding_bytes = (largest_step >> 8) + 2;
// A block of (length >> 4) + 2 paragraphs has at least this much room after the sample.
constexpr std::uint16_t block_slack_bytes = 17;
static_assert(padding_bytes <= block_slack_bytes);
constexpr std::uint16_t largest_read = 0x8000;

// The bytes DOS read; a read error reads nothing.
std::uint16_t read_file(Bus& pc, std::uint16_t handle, FarPointer buffer, std::uint16_t count) {
  return std::min(dos_read(pc, handle, buffer, count).value_or(0), count);
}

std::uint16_t big_endian16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

std::uint8_t& memory_byte(Bus& pc, std::uint16_t segment, std::uint32_t offset) {
  return pc.memory.data()[((std::uint32_t{segment} << 4) + offset) & 0xFFFFF];
}

// Reads `count` bytes into a block from offset 0, in pieces DOS can take. Returns the
// bytes read.
std::uint32_t read_into_block(Bus& pc, std::uint16_t handle, std::uint16_t segment, std::uint32_t count) {
  std::uint32_t done = 0;
  while (done < count) {
    const auto piece = std::uint16_t(std::min<std::uint32_t>(count - done, largest_read));
    const FarPointer at{std::uint16_t(segment + (done >> 4)), std::uint16_t(done & 0xF)};
    const std::uint16_t got = read_file(pc, handle, at, piece);
    done += got;
    if (got < piece) break;
  }
  return done;
}

std::uint8_t note_for_period(std::uint16_t period) {
  for (std::uint8_t i = 0; i < period_table.size(); ++i)
    if (period_table[i] == period) return i;
  return 0;
}

// A file cell (sample high nibble + period, period low byte, sample low nibble +
// effect, parameter) becomes note, effect << 4, parameter, sample number * 2.
void convert_cells(Bus& pc, std::uint16_t block, std::uint16_t pattern_count) {
  const std::uint32_t cells = std::uint32_t{pattern_count} * pattern_bytes / 4;
  for (std::uint32_t i = 0; i < cells; ++i) {
    std::uint8_t& b0 = memory_byte(pc, block, i * 4);
    std::uint8_t& b1 = memory_byte(pc, block, i * 4 + 1);
    std::uint8_t& b2 = memory_byte(pc, block, i * 4 + 2);
    std::uint8_t& b3 = memory_byte(pc, block, i * 4 + 3);
    const auto period = std::uint16_t((b0 & 0x0F) << 8 | b1);
    const std::uint8_t effect = b2 & 0x0F;
    const auto sample_number = std::uint8_t((b0 & 0xF0) | (b2 >> 4));
    const std::uint8_t param = b3;
    b0 = note_for_period(period);
    b1 = std::uint8_t(effect << 4);
    b2 = param;
    // A sample number beyond the table counts as none, so the channel keeps its sample.
    b3 = sample_number <= 31 ? std::uint8_t(sample_number * 2) : 0;
  }
}

// Signed file bytes become unsigned (0x80 the zero level), followed by copies of the
// last byte so the mixer may read a little past the end.
void convert_sample(Bus& pc, std::uint16_t block, std::uint16_t length) {
  for (std::uint32_t i = 0; i < length; ++i) memory_byte(pc, block, i) += 0x80;
  const std::uint8_t last = memory_byte(pc, block, length - 1u);
  for (std::uint32_t i = 0; i < padding_bytes; ++i) memory_byte(pc, block, length + i) = last;
}

void free_blocks(Bus& pc, SampleTable& samples) {
  for (std::uint16_t& block : samples.block) {
    if (block != 0) dos_free(pc, block);
    block = 0;
  }
}

// The header is in; reads and converts the rest. False when the module is damaged
// or does not fit.
bool load_body(Bus& pc, PlayerData& player) {
  auto& header = player.module_header;
  const std::uint16_t handle = player.module_file;

  std::uint32_t file_position = header_size;
  const bool has_31_samples = header[header_signature] == 'M' || header[header_signature + 3] == '4';
  if (!has_31_samples) {
    dos_seek(pc, handle, 0);
    std::fill(header.begin(), header.end(), 0);  // records 16 to 31 stay empty
    if (read_file(pc, handle, pc.memory.far_pointer_to(&header[0]), small_header_records) != small_header_records ||
        read_file(pc, handle, pc.memory.far_pointer_to(&header[header_song_length]), small_header_song) !=
            small_header_song)
      return false;
    file_position = small_header_records + small_header_song;
  }

  const std::uint8_t song_length = header[header_song_length];
  if (song_length == 0 || song_length > max_song_length) return false;
  const auto orders = header.begin() + header_order_table;
  const std::uint16_t pattern_count = std::uint16_t(*std::max_element(orders, orders + song_length) + 1);
  if (pattern_count > max_patterns || player.pattern_block == 0) return false;
  player.pattern_count = pattern_count;

  const std::uint32_t patterns_size = std::uint32_t{pattern_count} * pattern_bytes;
  if (read_into_block(pc, handle, player.pattern_block, patterns_size) != patterns_size) return false;
  file_position += patterns_size;

  SampleTable& samples = player.samples;
  std::array<std::uint32_t, 31> file_lengths{};
  for (std::size_t i = 0; i < samples.block.size(); ++i) {
    const std::uint8_t* record = &header[20 + 30 * i];
    file_lengths[i] = std::uint32_t{big_endian16(record + 22)} * 2;
    const auto length = std::uint16_t(std::min(file_lengths[i], max_sample_bytes));
    const std::uint32_t loop_start = std::uint32_t{big_endian16(record + 26)} * 2;
    const std::uint32_t loop_end = loop_start + std::uint32_t{big_endian16(record + 28)} * 2;
    samples.length[i] = length;
    samples.default_volume[i] = std::min<std::uint16_t>(record[25], max_volume);
    if (loop_end == 2) {
      // A loop that ends at byte 2 is the format's mark for no loop: the sample
      // stops on its last byte.
      samples.loop_start[i] = samples.loop_end[i] = length;
    } else {
      // A loop never reaches past the sample.
      samples.loop_end[i] = std::uint16_t(std::min<std::uint32_t>(loop_end, length));
      samples.loop_start[i] = std::uint16_t(std::min<std::uint32_t>(loop_start, samples.loop_end[i]));
    }
  }

  // The sample data follows the patterns, the non-empty samples one after another.
  for (std::size_t i = 0; i < samples.block.size(); ++i) {
    const std::uint16_t length = samples.length[i];
    if (length == 0) continue;
    samples.block[i] = dos_allocate(pc, std::uint16_t((length >> 4) + 2)).value_or(0);
    if (samples.block[i] == 0) return false;
    const std::uint32_t got = read_into_block(pc, handle, samples.block[i], length);
    // Data cut short by the end of the file is the zero level.
    for (std::uint32_t j = got; j < length; ++j) memory_byte(pc, samples.block[i], j) = 0;
    file_position += file_lengths[i];
    if (file_lengths[i] > length) dos_seek(pc, handle, file_position);  // skip what does not fit
  }

  const std::uint8_t rate_khz = std::max<std::uint8_t>(player.PlaybackRate, 1);
  for (std::size_t i = 0; i < player.step_table.size(); ++i)
    player.step_table[i] = std::uint16_t(note_frequency_table[i] * 8 / rate_khz);

  convert_cells(pc, player.pattern_block, pattern_count);

  for (std::size_t i = 0; i < samples.block.size(); ++i)
    if (samples.length[i] != 0) convert_sample(pc, samples.block[i], samples.length[i]);

  return true;
}

}  // namespace

void allocate_pattern_block(Bus& pc, PlayerData& player) {
  player.pattern_block = dos_allocate(pc, pattern_block_paragraphs).value_or(0);
}

std::uint16_t load_module(Bus& pc, PlayerData& player, FarPointer file_name) {
  if (player.module_loaded != 0) {
    free_samples(pc, player);
    // Forget the freed blocks, so no later free_samples frees them twice.
    player.samples.block.fill(0);
  }

  const std::optional<std::uint16_t> handle = dos_open_for_reading(pc, file_name);
  if (!handle) return module_not_found;
  player.module_file = *handle;
  const bool complete = read_file(pc, player.module_file, pc.memory.far_pointer_to(player.module_header.data()),
                                  header_size) == header_size &&
                        load_body(pc, player);
  dos_close(pc, player.module_file);
  if (!complete) {
    free_blocks(pc, player.samples);
    player.module_loaded = 0;
    return module_damaged;
  }
  player.module_loaded = 1;
  return 0;
}

void free_samples(Bus& pc, PlayerData& player) {
  if (player.module_loaded != 1) return;
  for (std::uint16_t block : player.samples.block)
    if (block != 0) dos_free(pc, block);
}

void free_pattern_block(Bus& pc, PlayerData& player) { dos_free(pc, player.pattern_block); }

}  // namespace dravel
