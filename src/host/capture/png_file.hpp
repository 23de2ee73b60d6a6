#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "host/capture/output_file.hpp"
#include "platform/frame.hpp"

namespace dravel {

// Writes a composed frame as an RGB PNG: as scanned (320 x 400 dots), or as the
// monitor shows it, stretched to 4:3 at `width` x `width` * 3 / 4 with box
// filtering (640 gives 640 x 480). The file is put in place at once; throws
// std::runtime_error naming it when it cannot be written.
void write_png(const std::filesystem::path& path, const Frame& frame);
void write_png_4_3(const std::filesystem::path& path, const Frame& frame, int width);
// The frame as scanned into an output, closed then, for its owner to put in place.
void write_png(OutputFile& out, const Frame& frame);
// `width` x `height` pixels, each 0x00RRGGBB, row after row, likewise.
void write_png(OutputFile& out, int width, int height, std::span<const std::uint32_t> pixels);

}  // namespace dravel
