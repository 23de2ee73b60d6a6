#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

namespace dravel {

// A 16-bit PCM WAV file being written. The header's sizes are filled in by close().
class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  // False when the file cannot be created.
  bool open(const std::filesystem::path& path, std::uint32_t rate_hz, std::uint16_t channels);
  bool write(std::span<const std::int16_t> samples);
  // False when anything could not be written.
  bool close();

 private:
  bool write_header();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;  // the file's stdio buffer, while it is open
  std::uint32_t rate_hz_ = 0;
  std::uint16_t channels_ = 0;
  std::uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace dravel
