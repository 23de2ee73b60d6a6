#pragma once

// How a show fuzz input is laid out: two bytes that choose the run, then the
// bytes of the one data file it replaces. The other three files are the show's
// own.

#include <cstddef>
#include <cstdint>

namespace dravel::fuzzing {

inline constexpr const char* show_file_names[4] = {"Dravel.002", "Dravel.003", "Dravel.004", "Dravel.005"};

struct ShowRun {
  std::size_t replaced_file = 0;  // index into show_file_names
  char device_key = '1';          // the dialogue's two answers
  char rate_key = '1';
  std::uint32_t frames = 0;    // how long the run lasts: 1 to 16 frames
  bool ends_with_esc = false;  // Esc at the last frame, else the host stops the run
};

inline constexpr std::size_t show_input_header = 2;

inline ShowRun show_run_from(std::uint8_t b0, std::uint8_t b1) {
  return {.replaced_file = std::size_t(b0 & 3),
          .device_key = char('1' + (b0 >> 2 & 3)),
          .rate_key = char('1' + (b0 >> 4) % 6),
          .frames = 1 + (b1 & 0x0Fu),
          .ends_with_esc = (b1 & 0x80) != 0};
}

inline std::uint8_t show_run_byte0(std::size_t file, int device, int rate) {
  return std::uint8_t(file | device << 2 | rate << 4);
}

inline std::uint8_t show_run_byte1(std::uint32_t frames, bool esc) {
  return std::uint8_t((frames - 1) | (esc ? 0x80 : 0));
}

}  // namespace dravel::fuzzing
