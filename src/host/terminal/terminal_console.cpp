#include "host/terminal/terminal_console.hpp"

#include <string>

#include "platform/machine.hpp"

namespace dravel {

bool TerminalConsole::check_stop(Machine& pc) {
  int status = signals_.requested_status();
  if (status == 0) return false;
  pc.request_stop(status, stopped_by_signal_reason(status));
  return true;
}

std::optional<KeyStroke> TerminalConsole::wait_key(Machine& pc) {
  if (check_stop(pc)) return std::nullopt;
  if (!script_.empty()) {
    KeyStroke key = script_.front();
    script_.pop_front();
    return key;
  }
  Terminal::KeyWait wait = terminal_.wait_key(signals_.wake_fd());
  switch (wait.result) {
    case Terminal::Wait::key: return wait.key;
    case Terminal::Wait::input_ended: return std::nullopt;  // the BIOS powers the machine off: input ended
    case Terminal::Wait::woken: check_stop(pc); return std::nullopt;
  }
  return std::nullopt;
}

void TerminalConsole::poll(Machine& pc) {
  terminal_.flush();
  if (check_stop(pc)) return;
  if (held_) {
    pc.release_key(*held_, pc.now());
    held_.reset();
  }
  if (auto key = terminal_.poll_key()) {
    pc.press_key(*key, pc.now());
    held_ = key;
  }
}

}  // namespace dravel
