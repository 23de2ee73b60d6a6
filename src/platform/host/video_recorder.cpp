/*
 * Records by running ffmpeg as a child process and feeding it raw frames and samples through two
 * pipes. The constructor starts it; add_frame and add_audio queue bytes and call drain, which
 * writes to whichever pipe has room. finish empties both queues, closes the pipes so that ffmpeg
 * sees the end of its input, and waits for it. Nothing may be added after finish or a failure,
 * when both fds are -1. ffmpeg's error output goes to a temporary file, from which the exceptions
 * quote.
 */
#include "platform/host/video_recorder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace dravel {
namespace {

// Frames go to ffmpeg's fd 3, samples to fd 4.
constexpr int video_child_fd = 3;
constexpr int audio_child_fd = 4;
// Unwritten bytes allowed before add_* waits for ffmpeg: about two frames.
constexpr std::size_t pending_limit_bytes = 2 * Frame::width * Frame::height * 4;

std::string system_error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

std::vector<std::string> ffmpeg_arguments(const std::filesystem::path& file, int audio_rate_hz) {
  bool matroska = file.extension() == ".mkv";
  return {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      // 0x00RRGGBB words in little-endian order are B, G, R, 0 bytes.
      "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size", "320x400",
      // 25,175,000 / 359,200 frames a second, exactly.
      "-framerate", "125875/1796", "-i", "pipe:" + std::to_string(video_child_fd),
      "-f", "s16le", "-ar", std::to_string(audio_rate_hz), "-ac", "1",
      "-i", "pipe:" + std::to_string(audio_child_fd),
      // 320 x 200 pixels of 2 scan lines each shown at 4:3.
      "-vf", "scale=960:720:flags=neighbor,setsar=1",
      "-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p",
      "-c:a", matroska ? "flac" : "aac", "-b:a", "192k",
      "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
      file.string(),
  };
}

}  // namespace

VideoRecorder::VideoRecorder(const std::filesystem::path& file, int audio_rate_hz) : file_(file) {
  int video_pipe[2], audio_pipe[2];
  // Close-on-exec keeps the write ends out of ffmpeg: holding one itself, it would wait forever
  // for the end of its input.
  if (pipe2(video_pipe, O_CLOEXEC) != 0) throw std::runtime_error(system_error_text("pipe"));
  if (pipe2(audio_pipe, O_CLOEXEC) != 0) {
    close(video_pipe[0]);
    close(video_pipe[1]);
    throw std::runtime_error(system_error_text("pipe"));
  }
  // Above the fds the child is given, so each dup2 really copies (and so clears
  // close-on-exec).
  int video_read = fcntl(video_pipe[0], F_DUPFD_CLOEXEC, 10);
  int audio_read = fcntl(audio_pipe[0], F_DUPFD_CLOEXEC, 10);
  close(video_pipe[0]);
  close(audio_pipe[0]);
  video_.fd = video_pipe[1];
  audio_.fd = audio_pipe[1];

  char log_name[] = "/tmp/dravel-ffmpeg-XXXXXX";
  log_fd_ = mkostemp(log_name, O_CLOEXEC);
  // The file lives on without a name until its last descriptor is closed, so nothing is left to
  // clean up. If it could not be made, recording goes on without quoted messages.
  if (log_fd_ >= 0) unlink(log_name);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (log_fd_ >= 0) posix_spawn_file_actions_adddup2(&actions, log_fd_, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, video_read, video_child_fd);
  posix_spawn_file_actions_adddup2(&actions, audio_read, audio_child_fd);

  // Its own process group, so Ctrl-C in the terminal reaches only dravel, which
  // then ends the recording properly.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, so these are put back to their defaults for
  // ffmpeg.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments = ffmpeg_arguments(file, audio_rate_hz);
  std::vector<char*> argv;
  // argv points into `arguments`, which must stay unchanged until the spawn.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Returns the error number itself, hence strerror(error) below and not errno.
  int error = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // With the read ends open in ffmpeg alone, its exit shows up in drain as a poll or write error.
  close(video_read);
  close(audio_read);
  // The destructor does not run when a constructor throws, so the descriptors are closed here.
  if (error != 0) {
    pid_ = -1;
    close(video_.fd);
    close(audio_.fd);
    video_.fd = audio_.fd = -1;
    if (log_fd_ >= 0) close(log_fd_);
    log_fd_ = -1;
    if (error == ENOENT) {
      throw std::runtime_error("--record needs ffmpeg, which is not installed (Debian: apt-get install ffmpeg)");
    }
    throw std::runtime_error("cannot start ffmpeg: " + std::string(std::strerror(error)));
  }
  // A writable pipe may have room for just part of the data. A blocking write would wait for the
  // rest while ffmpeg might be waiting for the other pipe.
  fcntl(video_.fd, F_SETFL, O_NONBLOCK);
  fcntl(audio_.fd, F_SETFL, O_NONBLOCK);
}

VideoRecorder::~VideoRecorder() {
  if (video_.fd >= 0) close(video_.fd);
  if (audio_.fd >= 0) close(audio_.fd);
  // Without a finish, ffmpeg is told to stop and is reaped. After finish or fail the pid is no
  // longer ours to signal.
  if (pid_ > 0 && !finished_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (log_fd_ >= 0) close(log_fd_);
}

// Each call is one frame of video time, so text mode must add a full frame of zeros to stay in
// step with the sound.
void VideoRecorder::add_frame(const Frame& frame) {
  if (frame.graphics) {
    video_.pending.append(reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size() * 4);
  } else {
    video_.pending.append(frame.pixels.size() * 4, '\0');  // text mode: the window shows black
  }
  drain(pending_limit_bytes);
}

void VideoRecorder::add_audio(std::span<const std::int16_t> samples) {
  for (std::int16_t s : samples) {  // s16le
    // Low byte first on any host: -2 is 0xFFFE and goes out as FE, FF.
    audio_.pending += char(std::uint16_t(s) & 0xFF);
    audio_.pending += char(std::uint16_t(s) >> 8);
  }
  drain(pending_limit_bytes);
}

// Blocks until the two queues together hold no more than the limit; 0 empties them.
void VideoRecorder::drain(std::size_t at_most_pending) {
  // ffmpeg reads its two inputs at its own pace; writing whichever it is ready for
  // means neither pipe can block the other.
  while (video_.left() + audio_.left() > at_most_pending) {
    Pipe* pipes[2] = {&video_, &audio_};
    pollfd p[2];
    int count = 0;
    Pipe* polled[2];
    for (Pipe* pipe : pipes) {
      // An empty queue's pipe is left out, or poll would return at once for it again and again. At
      // least one pipe remains, as the total is above 0.
      if (pipe->left() == 0) continue;
      p[count] = pollfd{pipe->fd, POLLOUT, 0};
      polled[count++] = pipe;
    }
    if (poll(p, nfds_t(count), -1) < 0) {
      if (errno == EINTR) continue;
      fail(system_error_text("poll"));
    }
    for (int i = 0; i < count; ++i) {
      if (p[i].revents & (POLLERR | POLLHUP)) fail("ffmpeg stopped reading");
      if (!(p[i].revents & POLLOUT)) continue;
      Pipe& pipe = *polled[i];
      ssize_t n = write(pipe.fd, pipe.pending.data() + pipe.written, pipe.left());
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        fail("ffmpeg stopped reading");
      }
      // A write may take part of the data; `written` marks where the next one starts.
      pipe.written += std::size_t(n);
      if (pipe.left() == 0) {
        pipe.pending.clear();
        pipe.written = 0;
      }
    }
  }
  for (Pipe* pipe : {&video_, &audio_}) {
    // Erasing moves all the bytes behind, so it waits until over 1 MiB has been written.
    if (pipe->written > (1u << 20)) {
      pipe->pending.erase(0, pipe->written);
      pipe->written = 0;
    }
  }
}

void VideoRecorder::finish() {
  if (finished_) return;
  drain(0);
  close(video_.fd);
  close(audio_.fd);
  video_.fd = audio_.fd = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Set before the throw below: the child is already reaped and the destructor must not signal it.
  finished_ = true;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("ffmpeg could not write " + file_.string() + ffmpeg_messages());
  }
}

// The pipes are closed before the wait, or an ffmpeg still reading would not end. Waiting first
// also lets its last messages reach the log.
void VideoRecorder::fail(const std::string& what) {
  if (video_.fd >= 0) close(video_.fd);
  if (audio_.fd >= 0) close(audio_.fd);
  video_.fd = audio_.fd = -1;
  if (pid_ > 0) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  finished_ = true;
  throw std::runtime_error("recording " + file_.string() + ": " + what + ffmpeg_messages());
}

std::string VideoRecorder::ffmpeg_messages() const {
  if (log_fd_ < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t n;
  off_t offset = 0;
  // pread keeps its own offset, leaving alone the file position shared with ffmpeg's error output.
  while ((n = pread(log_fd_, buffer, sizeof buffer, offset)) > 0 && text.size() < 16384) {
    text.append(buffer, std::size_t(n));
    offset += n;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return {};
  // The first line says what went wrong; the rest is detail.
  auto newline = text.find('\n');
  return " (ffmpeg: " + text.substr(0, newline) + ")";
}

}  // namespace dravel
