#include "host/capture/part_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace dravel {
namespace {

// Six characters of 62 each: about 5.7 x 10^10 names, each tried with O_EXCL.
std::string random_token() {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) {
    // No entropy to be had: the process and the time still tell runs apart.
    const auto seed = std::uint64_t(getpid()) * 0x9E3779B97F4A7C15u ^ std::uint64_t(clock());
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  std::string token;
  for (unsigned char b : bytes) token += alphabet[b % alphabet.size()];
  return token;
}

}  // namespace

PartFile::PartFile(const std::filesystem::path& file, std::string_view suffix) {
  constexpr int attempts = 100;
  for (int i = 0; i < attempts; ++i) {
    path_ = file.parent_path() / ("." + file.filename().string() + "." + random_token() + std::string(suffix));
    // As any new file: 0666 less the umask.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  path_.clear();
  throw std::system_error(error, std::generic_category(), "cannot create " + file.string());
}

PartFile::~PartFile() {
  close_fd();
  if (!moved_ && !path_.empty()) ::unlink(path_.c_str());
}

bool PartFile::close_fd() {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

bool PartFile::move_to(const std::filesystem::path& file) {
  if (::rename(path_.c_str(), file.c_str()) != 0) return false;
  moved_ = true;
  return true;
}

}  // namespace dravel
