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

// The status of a run stopped from outside: the one the front end asked for,
// or status_input_ended.
int exit_status_of(const RunStopped& stopped);

// A stop signal's, as shells report it: 130 for SIGINT, 143 for SIGTERM.
constexpr int stopped_by_signal_status(int signal_number) { return 128 + signal_number; }

// One line of a help text's exit status table: "  STATUSES   meaning", a
// meaning of several lines indented under its first.
std::string exit_status_row(std::string_view statuses, std::string_view meaning);

}  // namespace dravel
