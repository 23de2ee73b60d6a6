#pragma once

#include <termios.h>

#include <string>

namespace dravel {

// What a second stop signal puts back before it ends the process at once, so that
// even a run that no longer reaches the host never leaves the terminal raw.
struct EmergencyRestore {
  int input_fd = -1;  // -1: no terminal settings to put back
  termios input_settings{};
  int output_fd = -1;        // -1: nothing to write
  std::string output_bytes;  // e.g. the sequence that leaves the alternate screen
};

// Ctrl-C (SIGINT), SIGTERM and SIGHUP become a request to end the run: the front
// end sees it at the next retrace or key wait and powers the machine off, so the
// program still leaves along its stop order. The exit status is 128 + the signal
// number (130, 143, 129), as shells report it. One instance at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // 0 while no signal came, else 128 + the first signal's number.
  int requested_status() const;
  // Readable once a signal came (for poll); stays readable.
  int wake_fd() const;
  void set_emergency_restore(EmergencyRestore restore);
};

}  // namespace dravel
