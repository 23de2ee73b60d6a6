#pragma once

#include <filesystem>
#include <string_view>

namespace dravel {

// A file of this run's own beside another: ".NAME.XXXXXX" and a suffix in the
// other's directory, the X's random and the file made only where no file had the
// name, so that two runs writing the same output at the same time never share a
// part. Beside its file, the move into place stays on one file system and is a
// single rename that replaces the old file whole. Dropped unmoved, it is removed.
class PartFile {
 public:
  // Throws std::system_error "cannot create FILE: reason", naming `file`.
  PartFile(const std::filesystem::path& file, std::string_view suffix);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Open for writing (close-on-exec) until close_fd().
  int fd() const { return fd_; }
  // False, with errno, when closing reports a write that failed.
  bool close_fd();
  // Renames the part to `file`, replacing what is there; false, with errno, when
  // it cannot (the part is then still there, and removed when dropped).
  bool move_to(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool moved_ = false;
};

}  // namespace dravel
