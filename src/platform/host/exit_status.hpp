#pragma once

namespace dravel {

// Exit statuses of the `dravel` program besides the program's own (0 after the
// show, the show's failure statuses), the machine's status_input_ended (66: a key
// was needed after input ended) and the stop signals' 128 + signal number.
inline constexpr int front_end_failure_status = 1;  // no display, no ffmpeg, a file not written
inline constexpr int usage_status = 2;              // a wrong option
inline constexpr int window_closed_status = 0;      // the user closed the window: a normal way out

}  // namespace dravel
