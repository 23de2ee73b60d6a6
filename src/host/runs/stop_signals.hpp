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
// end sees it at the next retrace or key wait and stops the machine, so the
// program still leaves along its stop order. The exit status is 128 + the signal
// number (130, 143, 129), as shells report it. A second signal while the run is
// still going ends the process at once (after the emergency restore); once the run
// has stopped and its files are being finished, a signal makes give_up_fd readable,
// for the finishing to give up what it still waits for. One instance at a time.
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
  // The run has stopped: from now on a signal makes give_up_fd readable, and no
  // longer ends the process.
  void finishing();
  int give_up_fd() const;
};

// What ended a run stopped with `status` (128 + a stop signal's number), in words:
// "stopped by Ctrl-C".
const char* stopped_by_signal_reason(int status);

}  // namespace dravel
