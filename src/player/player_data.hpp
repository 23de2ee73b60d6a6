#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/far_pointer.hpp"

namespace dravel {

// Per-sample tables, entry i for sample number i + 1.
struct SampleTable {
  std::array<std::uint16_t, 31> block{};           // segment of the sample's DOS block; 0 if none
  std::array<std::uint16_t, 31> length{};          // bytes
  std::array<std::uint16_t, 31> default_volume{};  // 0 to 64
  std::array<std::uint16_t, 31> loop_start{};
  std::array<std::uint16_t, 31> loop_end{};
};

// The player's record of one channel.
struct ChannelState {
  std::uint16_t step = 0;    // 8.8 sample bytes per output sample
  std::uint16_t sample = 0;  // twice the 0-based SampleTable entry
  std::uint16_t effect = 0;
  std::uint16_t param = 0;
  std::uint32_t position = 0;      // bits 8-23: byte offset, 24: its carry; 0-7: fraction
  std::uint16_t volume_table = 0;  // offset of the channel's table in volume_tables
  std::uint16_t volume = 0;        // shared with the show's level bars
};

// Notes C-1 to A#-3 of the format's three octaves, lowest first; entry 0 is "no note".
// B-3 (period 113) has no entry.
inline constexpr std::array<std::uint16_t, 36> period_table{0,   856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480,
                                                            453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240,
                                                            226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120};
inline constexpr std::array<std::uint16_t, 36> note_frequency_table{
    0,   131, 139, 147, 156, 165, 174, 185, 196, 208, 220, 233, 246, 262, 277, 294, 311, 330,
    349, 370, 392, 415, 440, 466, 494, 523, 554, 587, 622, 659, 698, 740, 784, 831, 880, 923};

// Where the song fields lie in module_header (the layout of a 31-sample module).
inline constexpr std::size_t header_song_length = 950;
inline constexpr std::size_t header_restart_position = 951;
inline constexpr std::size_t header_order_table = 952;
inline constexpr std::size_t header_signature = 1080;

// OutputDevice: a parallel port's base address, or one of these two.
inline constexpr std::uint16_t output_sound_blaster = 1;  // the DSP's write port once the card is found
inline constexpr std::uint16_t output_pc_speaker = 2;

// PlaybackRate: one of the menu's rates, or the speaker's own, the slowest.
inline constexpr std::array<std::uint8_t, 6> menu_rates_khz{8, 10, 14, 16, 20, 25};
inline constexpr std::uint8_t pc_speaker_rate_khz = 7;

// A pattern: 64 rows of four 4-byte cells, one for each channel.
inline constexpr std::uint16_t rows_per_pattern = 64;
inline constexpr std::uint16_t pattern_bytes = 1024;

inline constexpr std::uint16_t volume_table_size = 256;
inline constexpr std::uint16_t max_volume = 64;

inline constexpr std::uint16_t module_not_found = 0xFFFF;  // load_module: cannot open
inline constexpr std::uint16_t module_damaged = 0xFFFE;    // load_module: damaged or does not fit

// The player's fixed data area. It lives in the program's data segment, in the
// machine's conventional memory.
struct PlayerData {
  // Set by the dialogue before anything of the player runs.
  std::uint16_t OutputDevice = 0;  // where the samples go: a printer port's base, or output_* below
  std::uint8_t PlaybackRate = 0;   // output samples a second, in kHz: a menu rate, or 7 for the speaker

  // Module loader.
  std::uint16_t module_file = 0;                   // the DOS handle of the module while it is read
  std::array<std::uint8_t, 1084> module_header{};  // the file's title, sample records, song and signature
  std::uint16_t pattern_count = 0;
  std::uint16_t pattern_block = 0;  // segment of the patterns, converted cells of 4 bytes
  SampleTable samples{};
  std::uint8_t module_loaded = 0;              // 1 once a module loaded whole; 0: none, nothing plays
  std::array<std::uint16_t, 36> step_table{};  // each note's 8.8 step at PlaybackRate

  // Row sequencer. NoteCounter and the channels' volume words are shared with the show.
  std::array<ChannelState, 4> channels{};
  std::uint16_t NoteCounter = 0;     // rows on which channel 1 started a note since the show last cleared it
  std::uint16_t tick_length = 0;     // output samples a tick (a fiftieth of a second)
  std::uint16_t note_started = 0;    // 1 when the cell just decoded started a note
  std::uint16_t row_pointer = 0;     // offset of the next row to decode in the pattern block
  std::uint16_t row_length = 0;      // output samples a row: tick_length times the song's speed
  std::uint16_t row_countdown = 0;   // output samples until the next row is decoded
  std::uint16_t row = 0;             // the row of the pattern playing, 0 to 63
  std::uint16_t order_position = 0;  // the song position: an entry of the header's order table

  // Mixer.
  std::uint8_t output_sample = 0x80;  // the sample mixed last, unsigned (0x80 silence)
  std::array<std::uint8_t, 65 * 256> volume_tables{};

  // Output devices.
  std::uint16_t use_sound_blaster = 0;  // 1 when the card answered and its handler plays
  FarPointer saved_timer_vector{};      // vector 08h as it was before playback, put back at the end
  FarPointer lpt_handler{};             // addresses of the three timer handlers
  FarPointer blaster_handler{};
  FarPointer speaker_handler{};
  std::array<char, 34> no_blaster_message{"No SoundBlaster Detected !!!!!\r\n$"};
};

}  // namespace dravel
