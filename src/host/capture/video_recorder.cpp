#include "host/capture/video_recorder.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "host/capture/part_file.hpp"

extern char** environ;

namespace dravel {
namespace {

// Frames reach the encoder on its fd 3.
constexpr int frames_child_fd = 3;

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

}  // namespace

VideoRecorder::VideoRecorder(const std::filesystem::path& file, int audio_rate_hz)
    : file_(file),
      video_part_(part_path(file, ".video.nut")),
      audio_part_(part_path(file, ".audio.raw")),
      muxed_part_(part_path(file, file.extension().string())),  // ffmpeg picks the container by it
      audio_rate_hz_(audio_rate_hz) {
  char log_name[] = "/tmp/dravel-ffmpeg-XXXXXX";
  log_fd_ = mkostemp(log_name, O_CLOEXEC);
  if (log_fd_ >= 0) unlink(log_name);

  audio_ = std::fopen(audio_part_.c_str(), "wb");
  if (!audio_) throw std::runtime_error(errno_text("cannot create " + audio_part_.string()));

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
      {"-f", "nut", video_part_.string()},
  });
  try {
    encoder_ = start_ffmpeg(encode, frames_pipe[0]);
  } catch (...) {
    close(frames_pipe[0]);
    remove_parts();
    throw;
  }
  close(frames_pipe[0]);
}

VideoRecorder::~VideoRecorder() {
  if (video_fd_ >= 0) close(video_fd_);
  if (encoder_ > 0) {
    kill(encoder_, SIGTERM);
    waitpid(encoder_, nullptr, 0);
  }
  if (audio_) std::fclose(audio_);
  remove_parts();
  if (log_fd_ >= 0) close(log_fd_);
}

pid_t VideoRecorder::start_ffmpeg(std::vector<std::string> arguments, int input_fd) {
  // Above the fd the child gets it, so that dup2 really copies (and so clears
  // close-on-exec).
  int high_fd = input_fd >= 0 ? fcntl(input_fd, F_DUPFD_CLOEXEC, 10) : -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (log_fd_ >= 0) posix_spawn_file_actions_adddup2(&actions, log_fd_, STDERR_FILENO);
  if (high_fd >= 0) posix_spawn_file_actions_adddup2(&actions, high_fd, frames_child_fd);

  // A process group of its own: Ctrl-C in the terminal reaches only dravel, which
  // then ends the recording properly.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (high_fd >= 0) close(high_fd);
  if (error == ENOENT) {
    throw std::runtime_error("--record needs ffmpeg, which is not installed (Debian: apt-get install ffmpeg)");
  }
  if (error != 0) throw std::runtime_error("cannot start ffmpeg: " + std::string(std::strerror(error)));
  return pid;
}

void VideoRecorder::add_frame(const Frame& frame) {
  if (video_fd_ < 0) return;
  const auto* data = reinterpret_cast<const char*>(frame.pixels.data());
  std::size_t left = sizeof frame.pixels;
  while (left > 0) {
    ssize_t n = write(video_fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(video_fd_);
      video_fd_ = -1;
      wait_for_ffmpeg(std::exchange(encoder_, -1), "encode");
      throw std::runtime_error("ffmpeg stopped reading the frames");
    }
    data += n;
    left -= std::size_t(n);
  }
}

void VideoRecorder::add_audio(std::span<const std::int16_t> samples) {
  for (std::int16_t s : samples) {  // s16le, whatever the host's order
    unsigned char bytes[2] = {static_cast<unsigned char>(std::uint16_t(s) & 0xFF),
                              static_cast<unsigned char>(std::uint16_t(s) >> 8)};
    if (std::fwrite(bytes, 1, 2, audio_) != 2)
      throw std::runtime_error(errno_text("cannot write " + audio_part_.string()));
  }
}

void VideoRecorder::wait_for_ffmpeg(pid_t pid, const char* step) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::string message = log_fd_ >= 0 ? read_log(log_fd_) : std::string();
  throw std::runtime_error("ffmpeg could not " + std::string(step) + " " + file_.string() +
                           (message.empty() ? "" : " (ffmpeg: " + message + ")"));
}

void VideoRecorder::finish() {
  if (video_fd_ >= 0) close(video_fd_);
  video_fd_ = -1;
  if (encoder_ > 0) wait_for_ffmpeg(std::exchange(encoder_, -1), "encode");
  if (std::fclose(std::exchange(audio_, nullptr)) != 0) {
    throw std::runtime_error(errno_text("cannot write " + audio_part_.string()));
  }
  bool matroska = file_.extension() == ".mkv";
  std::vector<std::string> mux = joined({
      quiet,
      {"-i", video_part_.string(), "-f", "s16le", "-ar", std::to_string(audio_rate_hz_), "-ac", "1", "-i",
       audio_part_.string(), "-map", "0:v", "-map", "1:a", "-c:v", "copy"},
      matroska ? std::vector<std::string>{"-c:a", "flac"} : std::vector<std::string>{"-c:a", "aac", "-b:a", "192k"},
      reproducible,
      {muxed_part_.string()},
  });
  wait_for_ffmpeg(start_ffmpeg(mux, -1), "write");
  if (!move_into_place(muxed_part_, file_)) throw std::runtime_error(errno_text("cannot write " + file_.string()));
  remove_parts();
}

void VideoRecorder::remove_parts() {
  std::error_code error;
  for (const auto& part : {video_part_, audio_part_, muxed_part_}) std::filesystem::remove(part, error);
}

}  // namespace dravel
