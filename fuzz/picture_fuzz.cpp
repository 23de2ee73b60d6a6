// A hostile "Dravel.003", decoded as the show decodes it and not shown: the decoder
// must read only the bytes the file gave, write only the picture buffer, decode
// what an independent decoder decodes and call the picture complete exactly when
// the stream filled the buffer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/picture.hpp"
#include "platform/machine.hpp"
#include "reused_machine.hpp"

namespace {

using namespace dravel;

constexpr std::size_t file_bytes_read = 65000;  // the show reads no more of the file
constexpr std::uint16_t program_paragraphs = 0x1000;
constexpr std::uint16_t block_paragraphs = 6000;
constexpr std::uint32_t block_bytes = block_paragraphs * 16u;
constexpr std::uint8_t canary = 0xA5;

std::uint16_t allocate(Machine& pc) {
  std::uint16_t segment = 0;
  std::uint16_t largest = 0;
  if (!pc.dos.arena().allocate(block_paragraphs, segment, largest)) std::abort();
  return segment;
}

// The stream decoded again from the file's bytes alone: what the buffer must hold,
// and whether the stream filled it exactly.
struct Decoded {
  std::vector<std::uint8_t> bytes;
  bool complete = false;
};

Decoded decode_reference(const std::uint8_t* data, std::size_t size) {
  Decoded d;
  std::size_t in = 6;
  while (d.bytes.size() < picture_buffer_size && in < size) {
    if (data[in] != 0xFF) {
      d.bytes.push_back(data[in++]);
      continue;
    }
    if (in + 3 > size) return d;
    const std::size_t count = data[in + 1];
    const std::uint8_t value = data[in + 2];
    in += 3;
    if (d.bytes.size() + count > picture_buffer_size) {
      d.bytes.resize(picture_buffer_size, value);
      return d;
    }
    d.bytes.insert(d.bytes.end(), count, value);
  }
  d.complete = d.bytes.size() == picture_buffer_size;
  return d;
}

std::uint8_t* block_bytes_at(Machine& pc, std::uint16_t segment) {
  return pc.memory.data() + (std::uint32_t{segment} << 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > file_bytes_read) return -1;
  static fuzzing::ReusedMachine machine;
  Machine& pc = machine.restore();
  std::uint16_t largest = 0;
  if (!pc.dos.arena().resize(pc.program_segment(), program_paragraphs, largest)) std::abort();
  const std::uint16_t compressed_block = allocate(pc);
  const std::uint16_t picture_block = allocate(pc);

  std::uint8_t* compressed = block_bytes_at(pc, compressed_block);
  std::uint8_t* picture = block_bytes_at(pc, picture_block);
  std::fill(compressed + size, compressed + block_bytes, canary);
  std::copy(data, data + size, compressed);
  std::fill(picture, picture + block_bytes, canary);

  const bool complete = decode_picture(pc, compressed_block, picture_block, std::uint16_t(size));

  // It reads only the bytes the file gave, writes only the picture buffer, and
  // calls the picture complete exactly when the stream filled it.
  const Decoded expected = decode_reference(data, size);
  if (complete != expected.complete) std::abort();
  if (!std::equal(expected.bytes.begin(), expected.bytes.end(), picture)) std::abort();
  if (!std::equal(data, data + size, compressed)) std::abort();
  if (std::any_of(picture + picture_buffer_size, picture + block_bytes, [](std::uint8_t b) { return b != canary; }))
    std::abort();
  return 0;
}
