#include "show/show_run.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/picture.hpp"
#include "platform/bus.hpp"
#include "platform/dos_calls.hpp"
#include "platform/io_ports.hpp"
#include "platform/memory_map.hpp"
#include "platform/run_stopped.hpp"
#include "platform/scan_codes.hpp"
#include "player/module_loader.hpp"
#include "player/output_devices.hpp"
#include "player/player_data.hpp"
#include "show/phone_scene.hpp"
#include "show/planar_scenes.hpp"
#include "show/show_data.hpp"
#include "show/title_scene.hpp"

namespace dravel {

namespace {

constexpr std::uint8_t only_timer_unmasked = 0xFE;
constexpr std::uint8_t all_unmasked = 0x00;

constexpr std::uint16_t picture_block_paragraphs = 6000;
constexpr std::uint16_t compressed_picture_read_bytes = 65000;

// Indices into ShowData::data_file_names.
enum DataFile : std::size_t { scroll_font_file, picture_file, text_font_file, module_file };

std::string_view file_name(const ShowData& show, DataFile file) { return show.data_file_names[file].data(); }

FarPointer file_name_pointer(Bus& pc, const ShowData& show, DataFile file) {
  return pc.memory.far_pointer_to(show.data_file_names[file].data());
}

// Why the run stops: its exit status and a '$'-terminated line for DOS to print.
void record_failure(ShowData& show, std::uint8_t status, std::string_view text) {
  std::string line = std::string(text) + "\r\n$";
  auto& message = show.failure.message;
  std::size_t length = std::min(line.size(), message.size() - 1);
  std::copy_n(line.begin(), length, message.begin());
  message[length - 1] = '$';
  show.failure.status = status;
}

void record_failure(ShowData& show, std::uint8_t status, std::string_view before, DataFile file,
                    std::string_view after) {
  record_failure(show, status, std::string(before) + std::string(file_name(show, file)) + std::string(after));
}

// Opens a data file, reads up to `count` bytes of it into `buffer` and closes it.
// The bytes read, or nothing when the file cannot be opened or read.
std::optional<std::uint16_t> read_data_file(Bus& pc, ShowData& show, DataFile file, FarPointer buffer,
                                            std::uint16_t count) {
  std::optional<std::uint16_t> handle = dos_open_for_reading(pc, file_name_pointer(pc, show, file));
  if (!handle) {
    record_failure(show, exit_file_missing, "Cannot open ", file, "");
    return std::nullopt;
  }
  show.file_handle = *handle;
  std::optional<std::uint16_t> bytes_read = dos_read(pc, show.file_handle, buffer, count);
  dos_close(pc, show.file_handle);
  if (!bytes_read) record_failure(show, exit_file_missing, "Cannot read ", file, "");
  return bytes_read;
}

// The same for a file that must fill all `count` bytes.
bool read_whole_data_file(Bus& pc, ShowData& show, DataFile file, FarPointer buffer, std::uint16_t count) {
  std::optional<std::uint16_t> bytes_read = read_data_file(pc, show, file, buffer, count);
  if (!bytes_read) return false;
  if (*bytes_read < count) {
    record_failure(show, exit_file_damaged, "", file, " is too short");
    return false;
  }
  return true;
}

bool allocate_picture_block(Bus& pc, ShowData& show, std::uint16_t& block) {
  std::optional<std::uint16_t> segment = dos_allocate(pc, picture_block_paragraphs);
  if (!segment) {
    record_failure(show, exit_out_of_memory, "Not enough memory for ", picture_file, "");
    return false;
  }
  block = *segment;
  return true;
}

void free_block(Bus& pc, std::uint16_t& block) {
  if (block == 0) return;
  dos_free(pc, block);
  block = 0;
}

void set_video_mode(Bus& pc, std::uint8_t mode) {
  Registers r{.ax = mode};
  pc.int10(r);
}

bool load_module_file(Bus& pc, ShowData& show, PlayerData& player) {
  allocate_pattern_block(pc, player);
  if (player.pattern_block == 0) {
    record_failure(show, exit_out_of_memory, "Not enough memory for ", module_file, "");
    return false;
  }
  std::uint16_t result = load_module(pc, player, file_name_pointer(pc, show, module_file));
  if (result == module_not_found) {
    record_failure(show, exit_file_missing, "Cannot open ", module_file, "");
    return false;
  }
  if (result == module_damaged) {
    record_failure(show, exit_file_damaged, "", module_file, " is damaged or too large");
    return false;
  }
  return true;
}

}  // namespace

bool load_show_data(Bus& pc, ShowData& show, PlayerData& player) {
  if (!read_whole_data_file(pc, show, text_font_file, pc.memory.far_pointer_to(show.TextFont.data()),
                            std::uint16_t(show.TextFont.size())))
    return false;

  if (!allocate_picture_block(pc, show, show.compressed_picture_block) ||
      !allocate_picture_block(pc, show, show.picture_block))
    return false;

  // A picture file shorter than the read is fine as long as its stream decodes.
  std::optional<std::uint16_t> picture_bytes =
      read_data_file(pc, show, picture_file, {show.compressed_picture_block, 0}, compressed_picture_read_bytes);
  if (!picture_bytes) return false;
  bool decoded = decode_picture(pc, show.compressed_picture_block, show.picture_block, *picture_bytes);
  free_block(pc, show.compressed_picture_block);
  if (!decoded) {
    record_failure(show, exit_file_damaged, "", picture_file, " is damaged");
    return false;
  }

  if (!read_whole_data_file(pc, show, scroll_font_file, pc.memory.far_pointer_to(show.ScrollFont.data()),
                            std::uint16_t(show.ScrollFont.size())))
    return false;

  set_video_mode(pc, 0x13);  // stays black while the module loads
  if (!load_module_file(pc, show, player)) return false;
  show_picture(pc, show.picture_block);
  return true;
}

bool esc_pressed(Bus& pc) { return pc.in8(keyboard_data_port) == scan_esc; }

bool esc_before_note_count(Bus& pc, const PlayerData& player, std::uint16_t mask, std::uint16_t count) {
  const Bus::WordWatch note_count{pc.memory.far_pointer_to(&player.NoteCounter), mask, count};
  return pc.poll(keyboard_data_port, 0xFF, scan_esc, note_count) == scan_esc;
}

void run_timeline(Bus& pc, ShowData& show, PlayerData& player) {
  if (title_scene(pc, show, player)) return;
  if (scroller_scene(pc, show, player)) return;
  if (phone_scene(pc, show, player)) return;
  credits_scene(pc, show, player);
}

void release_show_memory(Bus& pc, ShowData& show, PlayerData& player) {
  free_samples(pc, player);
  if (player.pattern_block != 0) free_pattern_block(pc, player);
  free_block(pc, show.picture_block);
  free_block(pc, show.compressed_picture_block);
}

void shutdown_show(Bus& pc, ShowData& show, PlayerData& player) {
  pc.out8(pic_mask_port, all_unmasked);
  stop_playback(pc, player);
  release_show_memory(pc, show, player);
}

void run_show(Bus& pc, ShowData& show, PlayerData& player) {
  const FarPointer vector_before_playback = pc.memory.read_far_pointer(timer_vector);
  try {
    if (!load_show_data(pc, show, player)) {
      release_show_memory(pc, show, player);
      return;
    }
    if (!start_playback(pc, player)) {
      std::string_view message(player.no_blaster_message.data());
      record_failure(show, exit_no_sound_blaster, message.substr(0, message.find('\r')));
      release_show_memory(pc, show, player);
      return;
    }
    // IRQ 1 off: the BIOS no longer takes the keys, so the last scan code stays
    // readable at port 0x60 for the scenes' Esc test.
    pc.out8(pic_mask_port, only_timer_unmasked);
    run_timeline(pc, show, player);
  } catch (const RunStopped&) {
    // The host ended the run, perhaps inside start_playback: the stop order runs if
    // the timer vector was taken over, otherwise only the memory goes back.
    if (pc.memory.read_far_pointer(timer_vector) != vector_before_playback)
      shutdown_show(pc, show, player);
    else
      release_show_memory(pc, show, player);
    throw;
  }
  shutdown_show(pc, show, player);
}

}  // namespace dravel
