#include "host/runs/stop_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <initializer_list>
#include <system_error>

#include "host/runs/exit_status.hpp"

namespace dravel {
namespace {

constexpr std::array<int, 3> stop_signal_numbers = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach nothing but static storage; this is the one place
// the front ends keep state outside an object.
struct HandlerState {
  volatile sig_atomic_t signal_number = 0;
  volatile sig_atomic_t finishing = 0;
  int pipe_read = -1;
  int pipe_write = -1;
  int give_up_read = -1;
  int give_up_write = -1;
  bool emergency_set = false;
  EmergencyRestore emergency;
  std::array<struct sigaction, stop_signal_numbers.size()> previous{};
  bool installed = false;
};
HandlerState state;

void write_all_async_safe(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= std::size_t(n);
  }
}

void on_stop_signal(int number) {
  int saved_errno = errno;
  char byte = 1;
  if (state.finishing) {
    if (state.signal_number == 0) state.signal_number = number;
    write_all_async_safe(state.give_up_write, &byte, 1);
    errno = saved_errno;
    return;
  }
  if (state.signal_number != 0) {
    // The second one: the run did not stop in time. Only async-signal-safe calls.
    if (state.emergency_set) {
      const EmergencyRestore& e = state.emergency;
      if (e.output_fd >= 0) write_all_async_safe(e.output_fd, e.output_bytes.data(), e.output_bytes.size());
      if (e.input_fd >= 0) tcsetattr(e.input_fd, TCSAFLUSH, &e.input_settings);
    }
    _exit(stopped_by_signal_status(state.signal_number));
  }
  state.signal_number = number;
  write_all_async_safe(state.pipe_write, &byte, 1);
  errno = saved_errno;
}

}  // namespace

StopSignals::StopSignals() {
  assert(!state.installed);
  int fds[2], give_up[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  if (pipe2(give_up, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  state.pipe_read = fds[0];
  state.pipe_write = fds[1];
  state.give_up_read = give_up[0];
  state.give_up_write = give_up[1];
  state.signal_number = 0;
  state.finishing = 0;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns EINTR
  for (std::size_t i = 0; i < stop_signal_numbers.size(); ++i) {
    sigaction(stop_signal_numbers[i], &action, &state.previous[i]);
  }
  state.installed = true;
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < stop_signal_numbers.size(); ++i) {
    sigaction(stop_signal_numbers[i], &state.previous[i], nullptr);
  }
  state.emergency_set = false;
  for (int fd : {state.pipe_read, state.pipe_write, state.give_up_read, state.give_up_write}) ::close(fd);
  state.pipe_read = state.pipe_write = state.give_up_read = state.give_up_write = -1;
  state.installed = false;
}

int StopSignals::requested_status() const {
  int number = state.signal_number;
  return number == 0 ? 0 : stopped_by_signal_status(number);
}

int StopSignals::wake_fd() const { return state.pipe_read; }

void StopSignals::finishing() { state.finishing = 1; }

int StopSignals::give_up_fd() const { return state.give_up_read; }

const char* stopped_by_signal_reason(int status) {
  switch (status - 128) {
    case SIGINT: return "stopped by Ctrl-C";
    case SIGTERM: return "stopped by SIGTERM";
    case SIGHUP: return "stopped: the terminal hung up";
    default: return "stopped by a signal";
  }
}

void StopSignals::set_emergency_restore(EmergencyRestore restore) {
  // Block the signals while the handler's copy changes.
  sigset_t block, old;
  sigemptyset(&block);
  for (int number : stop_signal_numbers) sigaddset(&block, number);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  state.emergency = std::move(restore);
  state.emergency_set = true;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace dravel
