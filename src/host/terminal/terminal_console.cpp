#include "host/terminal/terminal_console.hpp"

#include <csignal>
#include <string>

#include "platform/machine.hpp"

namespace dravel {
namespace {

const char* stop_reason(int status) {
  switch (status - 128) {
    case SIGINT: return "stopped by Ctrl-C";
    case SIGTERM: return "stopped by SIGTERM";
    case SIGHUP: return "stopped: the terminal hung up";
    default: return "stopped by a signal";
  }
}

}  // namespace

bool TerminalConsole::check_stop(Machine& pc) {
  int status = signals_.requested_status();
  if (status == 0) return false;
  pc.request_stop(status, stop_reason(status));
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
