#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dravel {

// Samples from the emulation thread to the sound card's callback without a lock:
// one writer, one reader, each owning one index.
class AudioRing {
 public:
  // `capacity` is rounded up to a power of two.
  explicit AudioRing(std::size_t capacity);

  // Writer: as many of `samples` as fit; returns how many.
  std::size_t push(std::span<const std::int16_t> samples);
  // Reader: fills from the front of `out`; returns how many.
  std::size_t pop(std::span<std::int16_t> out);
  // Either side: samples waiting (a lower bound for the writer, upper for the reader).
  std::size_t size() const;
  std::size_t capacity() const { return buffer_.size(); }

 private:
  std::vector<std::int16_t> buffer_;
  std::size_t mask_;
  std::atomic<std::size_t> write_index_{0};  // total samples ever written
  std::atomic<std::size_t> read_index_{0};   // total samples ever read
};

}  // namespace dravel
