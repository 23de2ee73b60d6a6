#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/host.hpp"
#include "host/stop_signals.hpp"
#include "host/terminal.hpp"

namespace dravel {

class Machine;

// Keys for the program from the script (--keys) first, then from the terminal;
// and the stop signals turned into a power off. Shared by the front ends.
class HostInput {
 public:
  HostInput(std::vector<KeyStroke> script, Terminal& terminal, StopSignals& signals)
      : script_(script.begin(), script.end()), terminal_(terminal), signals_(signals) {}

  // For Host::wait_key: the next key, or nullopt when input has ended or the
  // machine was told to power off (a stop signal).
  std::optional<KeyStroke> wait_key(Machine& pc);

  // For Host::retrace: a stop signal powers the machine off; a key typed on the
  // terminal during the show is pressed now and released at the next retrace
  // (a terminal reports no releases).
  void poll(Machine& pc);

  // Powers the machine off if a stop signal came; true if it did.
  bool check_stop(Machine& pc);
  bool stop_pending() const { return signals_.requested_status() != 0; }

 private:
  std::deque<KeyStroke> script_;
  Terminal& terminal_;
  StopSignals& signals_;
  std::optional<KeyStroke> held_;
};

}  // namespace dravel
