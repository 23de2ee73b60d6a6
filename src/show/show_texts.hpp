#pragma once

// The show's own words: the credit line of the device menu, the title lines, the
// phone list, the credits and the scroll text. Each has the exact length its
// screen layout needs; the static_asserts in show_data.hpp hold them to it.

namespace dravel::texts {

// Placeholder wording until the show's texts are written.
inline constexpr char credit_line[] = "A Dravel project production";

inline constexpr const char* title_lines[14] = {
    "               DRAVEL                  ", "                                       ",
    "                                       ", "                                       ",
    "                                       ", "                                       ",
    "                                       ", "                                       ",
    "                                       ", "                                       ",
    "                                       ", "                                       ",
    "                                       ", "                                       ",
};

inline constexpr const char* phone_lines[5] = {
    "                                    ", "                                    ",
    "                                    ", "                                  ",
    "                                      ",
};

inline constexpr const char* credit_lines[5] = {
    "                       ", "             ", "              ",
    "                         ", "                         ",
};

// 949 characters: capitals, spaces and the font's further glyphs (codes 0x5B-0x70).
inline constexpr char scroll_text[] =
    "DRAVEL                                                                          "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                                                                     ";

}  // namespace dravel::texts
