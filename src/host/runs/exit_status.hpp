#pragma once

#include <string>
#include <string_view>

namespace dravel {

struct RunStopped;

// Exit statuses of the programs besides the show's own (0 after the show, the
// show's failure statuses).
inline constexpr int front_end_failure_status = 1;  // no display, no ffmpeg, a file not written
inline constexpr int usage_status = 2;              // a wrong option
inline constexpr int window_closed_status = 0;      // the user closed the window: a normal way out
inline constexpr int status_input_ended = 66;       // a key was needed after input had ended
inline constexpr int headless_bound_status = 124;   // a headless run went past its bound of virtual time

// Whether a run that ended with `status` failed (1 to 6, 66), rather than ending
// by itself, by Esc or the window's close, at its bound or by a stop signal: a
// failed run replaces none of the files it was to write.
constexpr bool is_failure_status(int status) { return status != 0 && status != headless_bound_status && status < 128; }

// The status of a run stopped from outside: the one the front end asked for,
// or status_input_ended.
int exit_status_of(const RunStopped& stopped);

// A stop signal's, as shells report it: 130 for SIGINT, 143 for SIGTERM.
constexpr int stopped_by_signal_status(int signal_number) { return 128 + signal_number; }

// One line of a help text's exit status table: "  STATUSES   meaning", a
// meaning of several lines indented under its first.
std::string exit_status_row(std::string_view statuses, std::string_view meaning);

}  // namespace dravel
