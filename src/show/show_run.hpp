#pragma once

#include <cstdint>

namespace dravel {

class Bus;
struct PlayerData;
struct ShowData;

// Exit statuses of a show that could not run. The show records the first failure in
// ShowData::failure, gives back what it had started and returns; the entry point
// prints the message once the text screen is restored and exits with the status.
inline constexpr std::uint8_t exit_file_missing = 3;      // a data file cannot be opened or read
inline constexpr std::uint8_t exit_file_damaged = 4;      // a data file is too short or damaged
inline constexpr std::uint8_t exit_out_of_memory = 5;     // a memory block cannot be had
inline constexpr std::uint8_t exit_no_sound_blaster = 6;  // the chosen Sound Blaster does not answer

// Loads the data, starts the music, runs the four scenes and shuts everything down
// again. Returns with the display in the last scene's graphics mode. A host that
// ends the run (RunStopped) still gets the shutdown before the exception goes on.
void run_show(Bus& pc, ShowData& show, PlayerData& player);

// Reads the four data files in their fixed order, sets mode 0x13, loads the module
// and shows the picture. False when a file or a block failed (recorded in
// show.failure); what was obtained until then is still held.
bool load_show_data(Bus& pc, ShowData& show, PlayerData& player);

// The four scenes in order, until one ends the show.
void run_timeline(Bus& pc, ShowData& show, PlayerData& player);

// One read of the keyboard data port: is the last scan code the Esc make code?
bool esc_pressed(Bus& pc);

// The scenes' tight wait on the music: reads the keyboard data port, looking at
// the note counter after each read, until the read gives the Esc make code (true)
// or (NoteCounter & mask) == count (false).
bool esc_before_note_count(Bus& pc, const PlayerData& player, std::uint16_t mask, std::uint16_t count);

// Undoes the start of the show: every interrupt unmasked, playback stopped, all
// memory blocks freed.
void shutdown_show(Bus& pc, ShowData& show, PlayerData& player);

// Frees whichever of the show's memory blocks are held (samples, patterns,
// picture), in the stop order.
void release_show_memory(Bus& pc, ShowData& show, PlayerData& player);

}  // namespace dravel
