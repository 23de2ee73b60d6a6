#pragma once

// The show's four data files, made from the sources in this directory. Every byte
// comes from integer arithmetic, so the files are the same on every machine.

#include <cstdint>
#include <string_view>
#include <vector>

namespace dravel::data {

using Bytes = std::vector<std::uint8_t>;

Bytes make_scroll_font();  // "Dravel.002": 64 glyphs of 16 x 16 dots
Bytes make_picture();      // "Dravel.003": run-length compressed picture
Bytes make_text_font();    // "Dravel.004": 256 glyphs of 8 x 16 bits
Bytes make_module();       // "Dravel.005": four-channel, 31-sample module

// Reads glyph art (text drawn in the source) line by line, skipping blank lines;
// an empty view once the art is used up.
class ArtLines {
 public:
  explicit ArtLines(std::string_view art) : art_(art) {}
  std::string_view next() {
    while (at_ < art_.size() && art_[at_] == '\n') ++at_;
    const std::size_t end = art_.find('\n', at_);
    const std::string_view line = art_.substr(at_, end - at_);
    at_ = end;
    return line;
  }

 private:
  std::string_view art_;
  std::size_t at_ = 0;
};

}  // namespace dravel::data
