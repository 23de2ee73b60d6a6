#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_stroke.hpp"

namespace dravel {

class Machine;

// The text side of a run whose picture is shown elsewhere: the PC's text screen and
// keyboard, the user's stop signals, and lines for the user beside the PC. The front
// ends that show the picture (headless, the window) hand the text and the keys to
// it; the programs give them the terminal.
class RunConsole {
 public:
  virtual ~RunConsole() = default;

  // The Host's calls of the same names.
  virtual void text_output(std::uint8_t cp437) = 0;
  virtual void mode_set(std::uint8_t mode) = 0;
  virtual std::optional<KeyStroke> wait_key(Machine& pc) = 0;

  // At every retrace: the keys typed since reach the PC, and a stop signal powers
  // it off.
  virtual void poll(Machine& pc) = 0;
  // A stop signal came: the run is on its way out.
  virtual bool stop_pending() const = 0;

  // A message for the user, and a line of progress rewritten in place.
  virtual void note(const std::string& line) = 0;
  virtual void progress(const std::string& line) = 0;
};

}  // namespace dravel
