#include "host/capture/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace dravel {
namespace {

constexpr std::size_t buffer_bytes = 64 * 1024;
// As the kernel allows in one path's resolution.
constexpr int most_link_hops = 40;

[[noreturn]] void refuse(const std::string& name, const std::string& reason) {
  throw std::runtime_error("cannot create " + name + ": " + reason);
}

bool is_standard_output(const std::filesystem::path& name) { return name == "-"; }

// The file at the end of `name`'s chain of symbolic links (relative links are
// read from the link's own directory); `name` itself when it is no link.
std::filesystem::path end_of_links(const std::filesystem::path& name) {
  std::filesystem::path path = name;
  for (int hop = 0; hop < most_link_hops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) refuse(name.string(), error.message());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  refuse(name.string(), std::strerror(ELOOP));
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& name) : name_(name) {
  if (is_standard_output(name)) {
    // A copy of the descriptor, so that closing the output leaves standard output
    // open and no later file takes its number.
    fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const std::string problem = fd_ < 0       ? std::strerror(errno)
                                : isatty(fd_) ? "it is a terminal (redirect it to a file or a pipe)"
                                              : "";
    if (!problem.empty()) {
      if (fd_ >= 0) ::close(std::exchange(fd_, -1));
      throw std::runtime_error("cannot write to standard output: " + problem);
    }
    target_ = name;
  } else {
    target_ = end_of_links(name);
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      if (S_ISDIR(status.st_mode)) refuse(this->name(), std::strerror(EISDIR));
      // A device, a FIFO (this waits for its reader, as a shell's redirection
      // does) or a socket, which cannot be opened and says so.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) refuse(this->name(), std::strerror(errno));
      if (isatty(fd_)) {
        ::close(std::exchange(fd_, -1));
        refuse(this->name(), "it is a terminal");
      }
    } else {
      try {
        part_ = std::make_unique<PartFile>(target_, ".part");
      } catch (const std::system_error& e) {
        refuse(this->name(), e.code().message());
      }
      fd_ = part_->fd();
    }
  }
  if (part_) {
    can_rewrite_ = true;
  } else {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    const int flags = fcntl(fd_, F_GETFL);
    can_rewrite_ = at >= 0 && flags >= 0 && (flags & O_APPEND) == 0;
    start_offset_ = can_rewrite_ ? std::uint64_t(at) : 0;
  }
  buffer_.reserve(buffer_bytes);
}

OutputFile::~OutputFile() { abandon(); }

std::string OutputFile::name() const { return is_standard_output(name_) ? "standard output" : name_.string(); }

const std::filesystem::path& OutputFile::content_path() const { return part_ ? part_->path() : target_; }

std::unique_ptr<PartFile> OutputFile::scratch(std::string_view suffix) const {
  if (part_) return std::make_unique<PartFile>(target_, suffix);
  std::error_code error;
  std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error) directory = "/tmp";
  return std::make_unique<PartFile>(directory / ("dravel-" + target_.filename().string()), suffix);
}

void OutputFile::fail(std::string_view reason) {
  if (!failure_) failure_ = "cannot write " + name() + ": " + std::string(reason);
}

bool OutputFile::write_all(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

bool OutputFile::flush() {
  if (failure_ || fd_ < 0) return false;
  const bool written = write_all(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (failure_ || fd_ < 0) return false;
  if (buffer_.size() + bytes.size() > buffer_bytes) {
    if (!flush()) return false;
    if (bytes.size() >= buffer_bytes) return write_all(bytes.data(), bytes.size());
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool OutputFile::rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!can_rewrite_ || !flush()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(start_offset_ + offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

std::optional<std::string> OutputFile::close() {
  if (closed_) return failure_;
  flush();
  closed_ = true;
  const bool closed = part_ ? part_->close_fd() : ::close(fd_) == 0;
  if (!closed) fail(std::strerror(errno));
  fd_ = -1;
  return failure_;
}

std::optional<std::string> OutputFile::put_in_place() {
  close();
  if (failure_ || !part_) return failure_;
  if (!part_->move_to(target_)) fail(std::strerror(errno));
  return failure_;
}

void OutputFile::abandon() {
  if (!closed_) {
    closed_ = true;
    if (!part_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  part_.reset();
}

}  // namespace dravel
