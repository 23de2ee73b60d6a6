#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/far_pointer.hpp"

namespace dravel {

// The PC's first MiB as plain bytes. Addresses wrap at 1 MiB (A20 off), so no
// segment:offset pair reaches outside. The VGA window at A000 is routed to the VGA
// by the Machine; the bytes here behind it are unused. B800 is the text screen.
class ConventionalMemory {
 public:
  static constexpr std::uint32_t size = 1u << 20;

  std::uint8_t read8(FarPointer p) const { return bytes_[p.linear()]; }
  void write8(FarPointer p, std::uint8_t v) { bytes_[p.linear()] = v; }
  std::uint16_t read16(FarPointer p) const { return read8(p) | (read8({p.segment, std::uint16_t(p.offset + 1)}) << 8); }
  void write16(FarPointer p, std::uint16_t v) {
    write8(p, v & 0xFF);
    write8({p.segment, std::uint16_t(p.offset + 1)}, v >> 8);
  }
  // `count` bytes from `from` to p onward, as byte writes at p.offset, p.offset + 1,
  // ... would place them: the offset wraps within the segment, the address at 1 MiB.
  void write_bytes(FarPointer p, const std::uint8_t* from, std::uint32_t count) {
    while (count > 0) {
      const std::uint32_t linear = p.linear();
      const std::uint32_t run = std::min({count, 0x10000u - p.offset, size - linear});
      std::memcpy(bytes_ + linear, from, run);
      from += run;
      count -= run;
      p.offset = std::uint16_t(p.offset + run);
    }
  }
  // A far address stored as two words, the offset first, as an interrupt vector
  // holds its handler's.
  FarPointer read_far_pointer(FarPointer p) const {
    return {read16({p.segment, std::uint16_t(p.offset + 2)}), read16(p)};
  }
  void write_far_pointer(FarPointer p, FarPointer v) {
    write16(p, v.offset);
    write16({p.segment, std::uint16_t(p.offset + 2)}, v.segment);
  }

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }

  // Lays a program's fixed data area (a trivially copyable struct) into memory at
  // segment:0000, so DOS can read files into its fields and the CPU address of any
  // field is known. The struct must fit below 1 MiB.
  template <class T>
  T& place(std::uint16_t segment) {
    static_assert(alignof(T) <= 16);
    return *new (bytes_ + (std::uint32_t{segment} << 4)) T{};
  }

  // The far pointer (normalised: offset 0 to 15) of a byte inside this memory.
  FarPointer far_pointer_to(const void* p) const {
    auto linear = std::uint32_t(static_cast<const std::uint8_t*>(p) - bytes_);
    return {std::uint16_t(linear >> 4), std::uint16_t(linear & 0xF)};
  }

 private:
  alignas(16) std::uint8_t bytes_[size]{};
};

}  // namespace dravel
