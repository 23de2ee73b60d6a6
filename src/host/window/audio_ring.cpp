#include "host/window/audio_ring.hpp"

#include <algorithm>
#include <bit>

namespace dravel {

AudioRing::AudioRing(std::size_t capacity)
    : buffer_(std::bit_ceil(std::max<std::size_t>(capacity, 2))), mask_(buffer_.size() - 1) {}

std::size_t AudioRing::push(std::span<const std::int16_t> samples) {
  std::size_t write = write_index_.load(std::memory_order_relaxed);
  std::size_t read = read_index_.load(std::memory_order_acquire);
  std::size_t count = std::min(samples.size(), buffer_.size() - (write - read));
  for (std::size_t i = 0; i < count; ++i) buffer_[(write + i) & mask_] = samples[i];
  write_index_.store(write + count, std::memory_order_release);
  return count;
}

std::size_t AudioRing::pop(std::span<std::int16_t> out) {
  std::size_t read = read_index_.load(std::memory_order_relaxed);
  std::size_t write = write_index_.load(std::memory_order_acquire);
  std::size_t count = std::min(out.size(), write - read);
  for (std::size_t i = 0; i < count; ++i) out[i] = buffer_[(read + i) & mask_];
  read_index_.store(read + count, std::memory_order_release);
  return count;
}

std::size_t AudioRing::size() const {
  return write_index_.load(std::memory_order_acquire) - read_index_.load(std::memory_order_acquire);
}

}  // namespace dravel
