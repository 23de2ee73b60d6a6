#include "host/inspection/tracker_notation.hpp"

#include <array>
#include <cstdio>

namespace dravel {

std::string note_name(std::uint8_t note) {
  static constexpr std::array<const char*, 12> names = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                        "F#", "G-", "G#", "A-", "A#", "B-"};
  if (note == 0 || note > 35) return "---";
  return names[(note - 1) % 12] + std::to_string((note - 1) / 12 + 1);
}

std::string tracker_cell(const std::uint8_t* cell) {
  const std::uint8_t note = cell[0], effect = cell[1] >> 4, param = cell[2], sample = cell[3] / 2;
  char text[16];
  char sample_text[4] = "..";
  if (sample) std::snprintf(sample_text, sizeof sample_text, "%02X", sample);
  char effect_text[4] = "...";
  if (effect || param) std::snprintf(effect_text, sizeof effect_text, "%X%02X", effect, param);
  std::snprintf(text, sizeof text, "%s %s %s", note_name(note).c_str(), sample_text, effect_text);
  return text;
}

std::uint8_t note_for_step(const std::uint16_t* step_table, std::size_t notes, std::uint16_t step) {
  if (step == 0) return 0;
  for (std::size_t note = 1; note < notes; ++note)
    if (step_table[note] == step) return std::uint8_t(note);
  return 0;
}

}  // namespace dravel
