#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace dravel {

// A frame to save as a PNG.
struct Snapshot {
  std::uint64_t frame = 0;
  std::filesystem::path file;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// A frame of the beam to save: its picture (FILE.png) or its data (FILE.json).
struct BeamFile {
  std::uint64_t frame = 0;
  std::filesystem::path file;
  friend bool operator==(const BeamFile&, const BeamFile&) = default;
};

// The files a run is asked to write as it goes: frames as PNGs, the sound as a WAV
// file, the whole run as a video, frames of the beam.
struct CaptureFiles {
  std::vector<Snapshot> snapshots;
  std::vector<BeamFile> beams;
  std::optional<std::filesystem::path> wav;
  std::optional<std::filesystem::path> video;
};

}  // namespace dravel
