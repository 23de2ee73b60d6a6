#include "host/capture/wav_file.hpp"

#include <array>
#include <bit>
#include <limits>

namespace dravel {

namespace {

constexpr std::uint32_t header_bytes = 44;
constexpr std::uint16_t bits_per_sample = 16;
constexpr std::uint64_t max_data_bytes = std::numeric_limits<std::uint32_t>::max() - header_bytes;
// The data size that stands for "to the end of the stream" where the header
// cannot be filled in afterwards, as other programs write it to a pipe.
constexpr std::uint32_t stream_data_bytes = 0x7FFF'F000;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, std::uint16_t(v));
  put16(p + 2, std::uint16_t(v >> 16));
}

}  // namespace

WavFile::WavFile(const std::filesystem::path& name, std::uint32_t rate_hz, std::uint16_t channels)
    : out_(name), rate_hz_(rate_hz), channels_(channels) {
  write_header(false);
}

bool WavFile::write(std::span<const std::int16_t> samples) {
  if (out_.failure()) return false;
  if (samples.empty()) return true;  // an empty span's data() may be null
  const std::uint64_t bytes = samples.size_bytes();
  if (data_bytes_ + bytes > max_data_bytes) {
    out_.fail("a WAV file holds at most 4 GiB");  // its sizes are 32-bit
    return false;
  }
  // Little-endian on disk, as the host stores it.
  static_assert(std::endian::native == std::endian::little);
  data_bytes_ += bytes;
  return out_.write({reinterpret_cast<const std::uint8_t*>(samples.data()), bytes});
}

std::optional<std::string> WavFile::finish() {
  if (out_.can_rewrite()) write_header(true);
  return out_.close();
}

bool WavFile::write_header(bool sizes_known) {
  const std::uint16_t block_align = std::uint16_t(channels_ * bits_per_sample / 8);
  // Until the sizes are known the header gives a stream's, so that a file read as
  // it is written (a pipe, a device) is read to its end.
  const std::uint32_t data_size = sizes_known ? std::uint32_t(data_bytes_) : stream_data_bytes;
  std::array<std::uint8_t, header_bytes> h{'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                           'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
  put32(&h[4], data_size + header_bytes - 8);
  put16(&h[22], channels_);
  put32(&h[24], rate_hz_);
  put32(&h[28], rate_hz_ * block_align);
  put16(&h[32], block_align);
  put16(&h[34], bits_per_sample);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  put32(&h[40], data_size);
  return sizes_known ? out_.rewrite(0, h) : out_.write(h);
}

}  // namespace dravel
