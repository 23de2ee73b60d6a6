#pragma once

// The show's four data files, made from the sources in this directory. Every byte
// comes from integer arithmetic, so the files are the same on every machine.

#include <cstdint>
#include <vector>

namespace dravel::data {

using Bytes = std::vector<std::uint8_t>;

Bytes make_scroll_font();  // "Dravel.002": 64 glyphs of 16 x 16 dots
Bytes make_picture();      // "Dravel.003": run-length compressed picture
Bytes make_text_font();    // "Dravel.004": 256 glyphs of 8 x 16 bits
Bytes make_module();       // "Dravel.005": four-channel, 31-sample module

}  // namespace dravel::data
