#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/runs/stop_signals.hpp"
#include "platform/host.hpp"

namespace dravel {

// The host terminal as the PC's text screen and keyboard. What the BIOS teletype
// prints appears converted from code page 437 to UTF-8; keys are read one at a
// time, raw and unechoed, with Ctrl-C still raising SIGINT.
//
// Where standard output is a terminal the run draws on the alternate screen and
// leaves it when the program sets text mode again after using the screen, so
// the user's own screen and cursor come back as the program restores its saved
// text screen, and what the program prints after that (a failure message) stays.
// Text printed while a graphics mode is set is held and written after leaving. Where standard
// input is a terminal it is put in raw mode for the run. Anything that is not a
// terminal gets plain bytes: UTF-8 text, no escape sequences, no settings changed.
// `restore` (also the destructor) puts everything back, however the run ended.
class Terminal {
 public:
  Terminal(int input_fd, int output_fd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void text_output(std::uint8_t cp437);
  void mode_set(std::uint8_t mode);
  void flush();

  enum class Wait { key, input_ended, woken };
  struct KeyWait {
    Wait result = Wait::woken;
    KeyStroke key{};
  };
  // Blocks until a key comes, input ends or `wake_fd` (if not -1) becomes readable.
  KeyWait wait_key(int wake_fd);
  // A key already typed, if any. Does not wait, except briefly to tell a lone Esc
  // from the start of an ESC sequence.
  std::optional<KeyStroke> poll_key();
  bool input_ended() const { return input_ended_ && pending_.empty(); }

  // A message for the user outside the PC's screen (stderr). On a terminal it is
  // shown now and, if the alternate screen is up, again after the run so it stays.
  void note(const std::string& line);
  // A line of progress on stderr, where that is a terminal, rewritten in place.
  // It shows only while a graphics mode is set, when the PC's text stands still,
  // below that text; it goes at the return to text mode, a note and `restore`.
  void progress(const std::string& line);
  void clear_progress();

  void restore();
  EmergencyRestore emergency_restore() const;

 private:
  void write_bytes(const std::string& bytes);
  void leave_alternate_screen();
  bool read_available(int timeout_ms);
  std::optional<KeyStroke> take_key(bool complete);

  int input_fd_;
  int output_fd_;
  bool input_raw_ = false;
  termios saved_input_{};
  bool output_is_terminal_ = false;
  bool alternate_screen_ = false;
  bool graphics_mode_ = false;
  bool screen_used_ = false;  // printed on, or a graphics mode set
  bool restored_ = false;
  bool progress_shown_ = false;
  int column_ = 0;
  bool line_ended_ = true;  // the last byte printed ended a line (or none was)
  std::string out_;         // written at the next flush
  std::string after_run_;   // written after leaving the alternate screen
  std::vector<std::string> notes_after_run_;
  std::vector<std::uint8_t> pending_;  // key bytes read, not yet decoded
  bool input_ended_ = false;
};

}  // namespace dravel
