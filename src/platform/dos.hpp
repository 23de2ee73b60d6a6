#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/registers.hpp"

namespace dravel {

class Machine;

// DOS error codes as int 21h returns them in AX with the carry set.
enum class DosError : std::uint16_t {
  file_not_found = 2,
  access_denied = 5,
  invalid_handle = 6,
  insufficient_memory = 8,
  invalid_block = 9,
};

// The conventional-memory arena: blocks of paragraphs below the top of memory,
// each behind a one-paragraph control block, allocated first fit as DOS does.
class MemoryArena {
 public:
  // Memory from `first_segment` (the first control block) to `end_segment`
  // (exclusive). The program's block is the first and owns everything at start.
  void reset(std::uint16_t first_segment, std::uint16_t end_segment);

  std::uint16_t program_segment() const { return first_ + 1; }
  // Results follow DOS: a segment, or an error with the largest free block.
  bool allocate(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest);
  bool free(std::uint16_t segment);
  bool resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t& largest);
  std::uint16_t largest_free() const;
  std::uint32_t free_paragraphs() const;
  std::size_t blocks_in_use() const;

 private:
  struct Block {
    std::uint16_t segment;  // first paragraph of the block (after its control block)
    std::uint16_t paragraphs;
    bool used;
  };
  void merge_free();
  std::vector<Block> blocks_;
  std::uint16_t first_ = 0;
};

// int 21h. Files open only inside the data directory; names with a path separator,
// a drive or ".." are not found.
class Dos {
 public:
  explicit Dos(Machine& pc) : pc_(pc) {}

  void reset(const std::filesystem::path& data_directory, std::uint16_t first_segment, std::uint16_t end_segment);
  void call(Registers& r);

  MemoryArena& arena() { return arena_; }
  const MemoryArena& arena() const { return arena_; }
  const std::filesystem::path& data_directory() const { return data_directory_; }
  std::size_t open_files() const;

 private:
  void fail(Registers& r, DosError e);
  void print_string(Registers& r);
  void open(Registers& r);
  void close(Registers& r);
  void read(Registers& r);
  void seek(Registers& r);
  std::ifstream* file(std::uint16_t handle);

  Machine& pc_;
  std::filesystem::path data_directory_;
  std::vector<std::unique_ptr<std::ifstream>> files_;  // handle 5 is files_[0]
  MemoryArena arena_;
};

}  // namespace dravel
