#include "host/capture/wav_file.hpp"

#include <array>
#include <bit>
#include <limits>
#include <system_error>
#include <utility>

#include "host/capture/part_file.hpp"

namespace dravel {

namespace {

constexpr std::uint32_t header_bytes = 44;
constexpr std::uint16_t bits_per_sample = 16;
constexpr std::uint64_t max_data_bytes = std::numeric_limits<std::uint32_t>::max() - header_bytes;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, std::uint16_t(v));
  put16(p + 2, std::uint16_t(v >> 16));
}

}  // namespace

WavFile::~WavFile() { abandon(); }

bool WavFile::open(const std::filesystem::path& path, std::uint32_t rate_hz, std::uint16_t channels) {
  abandon();
  path_ = path;
  part_ = part_path(path, ".part");
  file_ = std::fopen(part_.c_str(), "wb");
  if (file_ == nullptr) return false;
  // The sound comes a frame's worth at a time; it goes out in writes of 64 KiB, a
  // sixteenth of the system calls of stdio's own 4 KiB.
  buffer_.resize(64 * 1024);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  rate_hz_ = rate_hz;
  channels_ = channels;
  data_bytes_ = 0;
  failed_ = false;
  return write_header();
}

bool WavFile::write(std::span<const std::int16_t> samples) {
  if (file_ == nullptr || failed_) return false;
  if (samples.empty()) return true;  // an empty span's data() may be null, which fwrite must not get
  const std::uint64_t bytes = samples.size_bytes();
  if (data_bytes_ + bytes > max_data_bytes) {
    failed_ = true;  // a WAV file's sizes are 32-bit
    return false;
  }
  // Little-endian on disk, as the host stores it.
  static_assert(std::endian::native == std::endian::little);
  if (std::fwrite(samples.data(), 1, bytes, file_) != bytes) failed_ = true;
  data_bytes_ += bytes;
  return !failed_;
}

bool WavFile::close() {
  if (file_ == nullptr) return !failed_;
  if (std::fseek(file_, 0, SEEK_SET) != 0 || !write_header()) failed_ = true;
  if (std::fclose(std::exchange(file_, nullptr)) != 0) failed_ = true;
  if (failed_ || !move_into_place(part_, path_)) {
    failed_ = true;
    abandon();
    return false;
  }
  part_.clear();
  return true;
}

void WavFile::abandon() {
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  if (part_.empty()) return;
  std::error_code error;
  std::filesystem::remove(std::exchange(part_, {}), error);
}

bool WavFile::write_header() {
  const std::uint16_t block_align = std::uint16_t(channels_ * bits_per_sample / 8);
  const auto data = std::uint32_t(data_bytes_);
  std::array<std::uint8_t, header_bytes> h{'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                           'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
  put32(&h[4], data + header_bytes - 8);
  put16(&h[22], channels_);
  put32(&h[24], rate_hz_);
  put32(&h[28], rate_hz_ * block_align);
  put16(&h[32], block_align);
  put16(&h[34], bits_per_sample);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  put32(&h[40], data);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
  return !failed_;
}

}  // namespace dravel
