#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/capture/output_file.hpp"

namespace dravel {

// A 16-bit PCM WAV file being written to an output (output_file.hpp). finish()
// fills in the header's sizes where the output can go back to them; a pipe keeps
// those of a stream whose length is not known, which players read to its end.
class WavFile {
 public:
  // Opens the output and writes the header; throws std::runtime_error "cannot
  // create NAME: reason".
  WavFile(const std::filesystem::path& name, std::uint32_t rate_hz, std::uint16_t channels);

  // False once anything could not be written (then failure() says why).
  bool write(std::span<const std::int16_t> samples);
  const std::optional<std::string>& failure() const { return out_.failure(); }
  // The header completed and the file closed, still under its part; the failure,
  // if any.
  std::optional<std::string> finish();
  // The finished file into place; the failure, if any.
  std::optional<std::string> put_in_place() { return out_.put_in_place(); }
  // Leaves the file under the name as it was.
  void abandon() { out_.abandon(); }

 private:
  bool write_header(bool sizes_known);

  OutputFile out_;
  std::uint32_t rate_hz_;
  std::uint16_t channels_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace dravel
