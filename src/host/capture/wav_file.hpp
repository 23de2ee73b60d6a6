#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

namespace dravel {

// A 16-bit PCM WAV file being written, under its part name (part_file.hpp) until
// close() fills in the header's sizes and moves it into place. Dropped unclosed, it
// leaves nothing behind.
class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  // False when the file cannot be created.
  bool open(const std::filesystem::path& path, std::uint32_t rate_hz, std::uint16_t channels);
  bool write(std::span<const std::int16_t> samples);
  // False when anything could not be written (then nothing is left behind).
  bool close();
  // Leaves nothing behind.
  void abandon();

 private:
  bool write_header();

  std::filesystem::path path_;
  std::filesystem::path part_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;  // the file's stdio buffer, while it is open
  std::uint32_t rate_hz_ = 0;
  std::uint16_t channels_ = 0;
  std::uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace dravel
