#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/part_file.hpp"

namespace dravel {

// One file a run writes (a WAV, a PNG, a trace, a video), opened before the run and
// put in place after it, by the same rules for every one:
// - "-" is standard output, written as the bytes come; a terminal is refused;
// - a name that holds something other than a regular file (a device, a FIFO) is
//   written directly, never renamed over;
// - a symbolic link stays a link: the file at the end of its chain is the output;
// - a regular file, or none yet, is written under a part of this run's own beside
//   it (part_file.hpp) and renamed into place by put_in_place(): until then the
//   old file stays whole, a run that drops its outputs leaves it as it was, and of
//   two runs writing it at once the last to finish wins whole.
class OutputFile {
 public:
  // Throws std::runtime_error "cannot create NAME: reason".
  explicit OutputFile(const std::filesystem::path& name);
  ~OutputFile();  // as abandon()
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The output as the user named it ("standard output" for "-"), for messages.
  std::string name() const;
  // Where another program may write the content by name: the part, or the output
  // itself when it is written directly.
  const std::filesystem::path& content_path() const;
  // A file of this run's own for work in progress (an encoder's streams): beside
  // the part, or in the temporary directory for an output written directly.
  std::unique_ptr<PartFile> scratch(std::string_view suffix) const;

  // Buffered; false once anything could not be written (see failure()).
  bool write(std::span<const std::uint8_t> bytes);
  // Whether bytes already written can be written over (not on a pipe, nor on an
  // output opened for appending).
  bool can_rewrite() const { return can_rewrite_; }
  // Writes over bytes already written, `offset` from where the output began (a
  // header whose sizes are known at the end).
  bool rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // The first failure: "cannot write NAME: reason".
  const std::optional<std::string>& failure() const { return failure_; }
  // A failure the writer found (a size the format cannot hold): nothing more is
  // written.
  void fail(std::string_view reason);

  // Flushes and closes: the content is complete, still under its part. Returns the
  // failure, if any.
  std::optional<std::string> close();
  // Moves the closed part into place (an output written directly is already
  // there); the failure, if any.
  std::optional<std::string> put_in_place();
  // Closes and removes the part: the file under the name stays as it was. An
  // output written directly keeps what it got.
  void abandon();

 private:
  bool flush();
  bool write_all(const std::uint8_t* data, std::size_t size);

  std::filesystem::path name_;
  std::filesystem::path target_;  // where the links end: the file replaced
  std::unique_ptr<PartFile> part_;
  int fd_ = -1;  // the part's, or the output's own
  bool can_rewrite_ = false;
  std::uint64_t start_offset_ = 0;  // where the output began in the file
  std::vector<std::uint8_t> buffer_;
  std::optional<std::string> failure_;
  bool closed_ = false;
};

}  // namespace dravel
