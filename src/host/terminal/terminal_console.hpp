#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/runs/run_console.hpp"
#include "host/runs/stop_signals.hpp"
#include "host/terminal/terminal.hpp"

namespace dravel {

// The terminal as a run's console: keys for the program from the script (--keys)
// first, then from the terminal; the stop signals turned into a request to stop; the
// text, the notes and the progress on the terminal.
class TerminalConsole final : public RunConsole {
 public:
  TerminalConsole(std::vector<KeyStroke> script, Terminal& terminal, StopSignals& signals)
      : script_(script.begin(), script.end()), terminal_(terminal), signals_(signals) {}

  void text_output(std::uint8_t cp437) override { terminal_.text_output(cp437); }
  void mode_set(std::uint8_t mode) override { terminal_.mode_set(mode); }
  // The next key, or nullopt when input has ended or the machine was told to power
  // off (a stop signal).
  std::optional<KeyStroke> wait_key(Machine& pc) override;
  // A key typed on the terminal during the show is pressed now and released at the
  // next retrace (a terminal reports no releases).
  void poll(Machine& pc) override;
  bool stop_pending() const override { return signals_.requested_status() != 0; }
  void note(const std::string& line) override { terminal_.note(line); }
  void progress(const std::string& line) override { terminal_.progress(line); }

 private:
  // Powers the machine off if a stop signal came; true if it did.
  bool check_stop(Machine& pc);

  std::deque<KeyStroke> script_;
  Terminal& terminal_;
  StopSignals& signals_;
  std::optional<KeyStroke> held_;
};

}  // namespace dravel
