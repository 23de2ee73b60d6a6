#pragma once

// 64-bit FNV-1a, fixed by its two constants, so the same bytes hash the same on
// every compiler and machine. Frames are long (320 x 400 pixels each), so they are
// taken a 64-bit word (two pixels) at a time, in four lanes whose multiplications
// overlap: lane k takes words k, k + 4, k + 8, ..., and the frame adds the four
// lanes' hashes.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/frame.hpp"

namespace dravel::testing {

class Fnv1a {
 public:
  void add_byte(std::uint8_t b) { step(b); }
  void add16(std::uint16_t v) {
    step(v & 0xFF);
    step(v >> 8);
  }
  void add_samples(std::span<const std::int16_t> pcm) {
    for (std::int16_t s : pcm) add16(std::uint16_t(s));
  }
  void add_bytes(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) step(b);
  }
  // A frame as composed; a frame the VGA did not compose (text mode) is one byte.
  void add_frame(const Frame& frame) {
    add_byte(frame.graphics);
    if (!frame.graphics) return;
    const auto& p = frame.pixels;
    static_assert(Frame::width * Frame::height % 8 == 0);
    std::uint64_t lane0 = offset_basis, lane1 = offset_basis, lane2 = offset_basis, lane3 = offset_basis;
    const auto word = [&](std::size_t i) { return p[i] | std::uint64_t{p[i + 1]} << 32; };
    for (std::size_t i = 0; i < p.size(); i += 8) {
      lane0 = (lane0 ^ word(i)) * prime;
      lane1 = (lane1 ^ word(i + 2)) * prime;
      lane2 = (lane2 ^ word(i + 4)) * prime;
      lane3 = (lane3 ^ word(i + 6)) * prime;
    }
    for (std::uint64_t lane : {lane0, lane1, lane2, lane3}) step(lane);
  }

  std::uint64_t value() const { return hash_; }
  // Sixteen hex digits.
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  static constexpr std::uint64_t offset_basis = 0xCBF29CE484222325;
  static constexpr std::uint64_t prime = 0x100000001B3;
  void step(std::uint64_t v) { hash_ = (hash_ ^ v) * prime; }

  std::uint64_t hash_ = offset_basis;
};

}  // namespace dravel::testing
