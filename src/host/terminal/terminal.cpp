#include "host/terminal/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/terminal/cp437.hpp"
#include "host/terminal/terminal_keys.hpp"

namespace dravel {
namespace {

constexpr const char* enter_alternate_screen = "\x1b[?1049h\x1b[H\x1b[2J";
constexpr const char* leave_alternate_screen_sequence = "\x1b[?1049l";
constexpr const char* erase_line = "\r\x1b[K";
constexpr int text_columns = 80;
constexpr std::uint8_t text_mode = 0x03;
// How long the bytes of one ESC sequence may take to arrive; a lone ESC is Esc.
constexpr int esc_sequence_wait_ms = 30;

void write_fully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader went away: nothing left to tell it
    data += n;
    size -= std::size_t(n);
  }
}

}  // namespace

Terminal::Terminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  if (isatty(input_fd_) && tcgetattr(input_fd_, &saved_input_) == 0) {
    termios raw = saved_input_;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl-C is SIGINT
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_oflag &= ~tcflag_t(OPOST);  // CR and LF reach the screen as the BIOS moves
    // Ctrl-C stays SIGINT; Ctrl-\ (a core dump) and Ctrl-Z (a stop that would
    // leave the shell on a raw alternate screen) become plain keys.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    input_raw_ = tcsetattr(input_fd_, TCSAFLUSH, &raw) == 0;
  }
  output_is_terminal_ = isatty(output_fd_);
  if (output_is_terminal_) {
    alternate_screen_ = true;
    write_bytes(enter_alternate_screen);
  }
}

Terminal::~Terminal() { restore(); }

void Terminal::text_output(std::uint8_t cp437) {
  screen_used_ = true;
  line_ended_ = cp437 == 0x0A;
  std::string& out = (alternate_screen_ && graphics_mode_) ? after_run_ : out_;
  switch (cp437) {
    case 0x07:
    case 0x08:
      out += char(cp437);
      if (cp437 == 0x08 && column_ > 0) --column_;
      return;
    case 0x0A: out += '\n'; return;
    case 0x0D:
      out += '\r';
      column_ = 0;
      return;
    default: append_cp437_as_utf8(cp437, out);
  }
  // The BIOS wraps at column 80 whatever the host terminal's width.
  if (output_is_terminal_ && ++column_ == text_columns) {
    out += "\r\n";
    column_ = 0;
  }
}

void Terminal::mode_set(std::uint8_t mode) {
  if (mode != text_mode) {
    graphics_mode_ = true;
    screen_used_ = true;
    return;
  }
  clear_progress();
  // The BIOS sets text mode at power-on too; only a later set is the program
  // putting the screen back.
  if (screen_used_ && alternate_screen_) {
    flush();
    leave_alternate_screen();
  }
  graphics_mode_ = false;
}

void Terminal::flush() {
  if (out_.empty()) return;
  write_bytes(out_);
  out_.clear();
}

void Terminal::write_bytes(const std::string& bytes) { write_fully(output_fd_, bytes.data(), bytes.size()); }

void Terminal::leave_alternate_screen() {
  write_bytes(leave_alternate_screen_sequence);
  alternate_screen_ = false;
  column_ = 0;
  write_bytes(after_run_);
  after_run_.clear();
  for (const std::string& line : notes_after_run_) {
    std::string text = line + "\r\n";
    write_fully(STDERR_FILENO, text.data(), text.size());
  }
  notes_after_run_.clear();
}

bool Terminal::read_available(int timeout_ms) {
  if (input_ended_) return false;
  pollfd p{input_fd_, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready <= 0) return false;
  std::uint8_t buffer[256];
  ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    input_ended_ = true;
    return false;
  }
  if (n == 0) {
    input_ended_ = true;
    return false;
  }
  pending_.insert(pending_.end(), buffer, buffer + n);
  return true;
}

std::optional<KeyStroke> Terminal::take_key(bool complete) {
  while (!pending_.empty()) {
    DecodedKey decoded = decode_terminal_key(pending_, complete || input_ended_);
    if (decoded.length == 0) return std::nullopt;
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(decoded.length));
    if (decoded.key) return decoded.key;
  }
  return std::nullopt;
}

std::optional<KeyStroke> Terminal::poll_key() {
  while (read_available(0)) {
  }
  if (auto key = take_key(false)) return key;
  if (pending_.empty()) return std::nullopt;
  // A sequence has begun: give its remaining bytes a moment.
  read_available(esc_sequence_wait_ms);
  return take_key(true);
}

Terminal::KeyWait Terminal::wait_key(int wake_fd) {
  flush();
  for (;;) {
    if (auto key = take_key(false)) return {Wait::key, *key};
    if (!pending_.empty()) {
      if (!read_available(esc_sequence_wait_ms)) {
        if (auto key = take_key(true)) return {Wait::key, *key};
      }
      continue;
    }
    if (input_ended_) return {Wait::input_ended, {}};
    pollfd p[2] = {{input_fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    int ready = poll(p, wake_fd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) {
      input_ended_ = true;
      continue;
    }
    if (wake_fd >= 0 && (p[1].revents & POLLIN)) return {Wait::woken, {}};
    if (ready > 0 && p[0].revents) read_available(0);
    // EINTR: a signal; the wake fd tells at the next turn whether it was ours.
  }
}

void Terminal::note(const std::string& line) {
  clear_progress();
  flush();
  std::string text = line + (isatty(STDERR_FILENO) ? "\r\n" : "\n");
  write_fully(STDERR_FILENO, text.data(), text.size());
  if (alternate_screen_ && isatty(STDERR_FILENO)) notes_after_run_.push_back(line);
}

void Terminal::progress(const std::string& line) {
  if (!graphics_mode_ || !isatty(STDERR_FILENO)) return;
  flush();
  std::string text;
  if (!progress_shown_ && output_is_terminal_ && column_ != 0) {
    text = "\r\n";  // below the PC's last line, which is held until text mode returns
    column_ = 0;
  }
  // A line wider than the terminal would wrap, and then the erase would reach
  // only its last part.
  winsize size{};
  std::string_view shown = line;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && shown.size() >= size.ws_col) {
    shown = shown.substr(0, size.ws_col - 1u);
  }
  text += erase_line;
  text += shown;
  write_fully(STDERR_FILENO, text.data(), text.size());
  progress_shown_ = true;
}

void Terminal::clear_progress() {
  if (!progress_shown_) return;
  write_fully(STDERR_FILENO, erase_line, std::strlen(erase_line));
  progress_shown_ = false;
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  clear_progress();
  flush();
  if (alternate_screen_) leave_alternate_screen();
  write_bytes(after_run_);
  after_run_.clear();
  // Plain output ends with its line, so that what follows (the run's summary on
  // standard error, often the same file) starts a line of its own.
  if (!output_is_terminal_ && !line_ended_) write_bytes("\n");
  if (input_raw_) tcsetattr(input_fd_, TCSAFLUSH, &saved_input_);
}

EmergencyRestore Terminal::emergency_restore() const {
  EmergencyRestore e;
  if (input_raw_) {
    e.input_fd = input_fd_;
    e.input_settings = saved_input_;
  }
  if (output_is_terminal_) {
    e.output_fd = output_fd_;
    e.output_bytes = leave_alternate_screen_sequence;
  }
  return e;
}

}  // namespace dravel
