#include "host/capture/video_recorder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace dravel {
namespace {

// Frames reach the encoder on its fd 3.
constexpr int frames_child_fd = 3;
// Where the child's descriptors wait to be moved to their numbers: above them all.
constexpr int first_high_fd = 10;

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

const std::vector<std::string> quiet = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
// No dates, versions or names in the file: the same run gives the same bytes.
const std::vector<std::string> reproducible = {"-map_metadata", "-1",        "-fflags",  "+bitexact",
                                               "-flags:v",      "+bitexact", "-flags:a", "+bitexact"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string read_log(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  off_t offset = 0;
  while ((n = pread(fd, buffer, sizeof buffer, offset)) > 0 && text.size() < 16384) {
    text.append(buffer, std::size_t(n));
    offset += n;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.substr(0, text.find('\n'));  // the first line says what went wrong
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// In the child between fork and exec, where only async-signal-safe calls may be
// made: ffmpeg dies with this process, runs in a process group of its own (so that
// Ctrl-C in the terminal reaches only dravel, which then ends the recording
// properly), with the default signal dispositions and its descriptors in place.
[[noreturn]] void exec_ffmpeg(pid_t parent, char** argv, int log_fd, int input_fd, int error_pipe) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent ended before the line above
  setpgid(0, 0);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(s, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  if (log_fd >= 0) dup2(log_fd, STDERR_FILENO);
  if (input_fd >= 0) dup2(input_fd, frames_child_fd);
  execvp(argv[0], argv);
  const int error = errno;
  ssize_t ignored = write(error_pipe, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

}  // namespace

VideoRecorder::VideoRecorder(const std::filesystem::path& file, int audio_rate_hz)
    : output_(file),
      video_part_(output_.scratch(".video.nut")),
      audio_part_(output_.scratch(".audio.raw")),
      audio_rate_hz_(audio_rate_hz) {
  // A frame's sound at a time, in writes of 64 KiB.
  audio_ = fdopen(fcntl(audio_part_->fd(), F_DUPFD_CLOEXEC, 0), "wb");
  audio_part_->close_fd();
  if (!audio_) throw std::runtime_error(errno_text("cannot create " + audio_part_->path().string()));
  audio_buffer_.resize(64 * 1024);
  std::setvbuf(audio_, audio_buffer_.data(), _IOFBF, audio_buffer_.size());

  char log_name[] = "/tmp/dravel-ffmpeg-XXXXXX";
  log_fd_ = mkostemp(log_name, O_CLOEXEC);
  if (log_fd_ >= 0) unlink(log_name);

  int frames_pipe[2];
  if (pipe2(frames_pipe, O_CLOEXEC) != 0) throw std::runtime_error(errno_text("pipe"));
  video_fd_ = frames_pipe[1];
  // NUT keeps the exact frame rate as its time base, so copying the stream into
  // the final file keeps every frame's time.
  std::vector<std::string> encode = joined({
      quiet,
      // 0x00RRGGBB words in little-endian order are the bytes B, G, R, 0.
      {"-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size", "320x400", "-framerate", "125875/1796", "-i",
       "pipe:" + std::to_string(frames_child_fd),
       // 320 x 200 pixels of two scan lines each, shown at 4:3.
       "-vf", "scale=960:720:flags=neighbor,setsar=1", "-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
       "-pix_fmt", "yuv420p"},
      reproducible,
      {"-f", "nut", video_part_->path().string()},
  });
  try {
    encoder_ = start_ffmpeg(encode, frames_pipe[0]);
  } catch (...) {
    close(frames_pipe[0]);
    close(std::exchange(video_fd_, -1));
    if (log_fd_ >= 0) close(log_fd_);
    throw;
  }
  close(frames_pipe[0]);
}

VideoRecorder::~VideoRecorder() {
  stop_encoder();
  if (audio_) std::fclose(audio_);
  if (log_fd_ >= 0) close(log_fd_);
}

void VideoRecorder::stop_encoder() {
  if (video_fd_ >= 0) close(std::exchange(video_fd_, -1));
  if (encoder_ > 0) {
    kill(encoder_, SIGKILL);
    while (waitpid(encoder_, nullptr, 0) < 0 && errno == EINTR) {
    }
    encoder_ = -1;
  }
}

pid_t VideoRecorder::start_ffmpeg(std::vector<std::string> arguments, int input_fd) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Above the numbers the child gives them, so that moving one never overwrites
  // another.
  const int log_high = log_fd_ >= 0 ? fcntl(log_fd_, F_DUPFD_CLOEXEC, first_high_fd) : -1;
  const int input_high = input_fd >= 0 ? fcntl(input_fd, F_DUPFD_CLOEXEC, first_high_fd) : -1;
  int error_pipe[2] = {-1, -1};
  const bool piped = pipe2(error_pipe, O_CLOEXEC) == 0;
  const pid_t parent = getpid();
  const pid_t pid = piped ? fork() : -1;
  if (pid == 0) exec_ffmpeg(parent, argv.data(), log_high, input_high, error_pipe[1]);
  const int fork_error = errno;
  for (int fd : {log_high, input_high, error_pipe[1]}) {
    if (fd >= 0) close(fd);
  }
  if (pid < 0) {
    if (error_pipe[0] >= 0) close(error_pipe[0]);
    throw std::runtime_error("cannot start ffmpeg: " + std::string(std::strerror(fork_error)));
  }
  // The exec's errno, or nothing once ffmpeg runs.
  int exec_error = 0;
  ssize_t n;
  while ((n = read(error_pipe[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  close(error_pipe[0]);
  if (n == sizeof exec_error) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (exec_error == ENOENT) {
      throw std::runtime_error("--record needs ffmpeg, which is not installed (Debian: apt-get install ffmpeg)");
    }
    throw std::runtime_error("cannot start ffmpeg: " + std::string(std::strerror(exec_error)));
  }
  return pid;
}

void VideoRecorder::add_frame(const Frame& frame) {
  if (video_fd_ < 0) return;
  if (!write_all(video_fd_, reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), sizeof frame.pixels)) {
    close(std::exchange(video_fd_, -1));
    wait_for_ffmpeg(std::exchange(encoder_, -1), "encode", -1);
    throw std::runtime_error("ffmpeg stopped reading the frames");
  }
}

void VideoRecorder::add_audio(std::span<const std::int16_t> samples) {
  static_assert(std::endian::native == std::endian::little);  // s16le as the host holds it
  if (samples.empty()) return;
  if (std::fwrite(samples.data(), 1, samples.size_bytes(), audio_) != samples.size_bytes()) {
    throw std::runtime_error(errno_text("cannot write " + audio_part_->path().string()));
  }
}

bool VideoRecorder::wait_for_ffmpeg(pid_t pid, const char* step, int give_up_fd) {
  // A pidfd is readable once the process has ended: the wait and the give-up in
  // one poll.
  const int pid_fd = give_up_fd >= 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
  if (pid_fd >= 0) {
    pollfd fds[2] = {{pid_fd, POLLIN, 0}, {give_up_fd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    close(pid_fd);
    if (!(fds[0].revents & POLLIN) && (fds[1].revents & POLLIN)) {
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::string message = log_fd_ >= 0 ? read_log(log_fd_) : std::string();
  throw std::runtime_error("ffmpeg could not " + std::string(step) + " " + output_.name() +
                           (message.empty() ? "" : " (ffmpeg: " + message + ")"));
}

bool VideoRecorder::finish(int give_up_fd) {
  if (video_fd_ >= 0) close(std::exchange(video_fd_, -1));
  if (encoder_ > 0 && !wait_for_ffmpeg(std::exchange(encoder_, -1), "encode", give_up_fd)) return false;
  if (std::fclose(std::exchange(audio_, nullptr)) != 0) {
    throw std::runtime_error(errno_text("cannot write " + audio_part_->path().string()));
  }
  const bool matroska = std::filesystem::path(output_.name()).extension() == ".mkv";
  std::vector<std::string> mux = joined({
      quiet,
      {"-i", video_part_->path().string(), "-f", "s16le", "-ar", std::to_string(audio_rate_hz_), "-ac", "1", "-i",
       audio_part_->path().string(), "-map", "0:v", "-map", "1:a", "-c:v", "copy"},
      matroska ? std::vector<std::string>{"-c:a", "flac"} : std::vector<std::string>{"-c:a", "aac", "-b:a", "192k"},
      reproducible,
      {"-f", matroska ? "matroska" : "mp4", output_.content_path().string()},
  });
  if (!wait_for_ffmpeg(start_ffmpeg(mux, -1), "write", give_up_fd)) return false;
  video_part_.reset();
  audio_part_.reset();
  if (const auto failure = output_.close()) throw std::runtime_error(*failure);
  return true;
}

}  // namespace dravel
