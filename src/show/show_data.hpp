#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/scroller.hpp"
#include "show/show_texts.hpp"

namespace dravel {

namespace detail {

// Fixed-size byte areas built at compile time from the texts.
template <std::size_t N>
struct Bytes {
  std::array<std::uint8_t, N> data{};
  std::size_t size = 0;
  constexpr void add(std::string_view s) {
    for (char c : s) data[size++] = static_cast<std::uint8_t>(c);
  }
  constexpr void add_byte(std::uint8_t b, std::size_t count = 1) {
    while (count--) data[size++] = b;
  }
};

inline constexpr std::size_t device_menu_size =
    34 + sizeof(texts::credit_line) - 1 + 2 + 78 + 2 + 23 + 65 + 33 + 20 + 23 + 14;

constexpr auto make_device_menu() {
  Bytes<device_menu_size> m;
  m.add("DRAVEL Ver 1.01 - 09/29/91 - VGA\r\n");
  m.add(texts::credit_line);
  m.add("\r\n");
  m.add_byte(0xC4, 78);
  m.add("\r\n");
  m.add("Select Sound Device :\r\n");
  m.add("   1. Soundplayer/Covox at Lpt1    (Silence if no SoundPlayer)\r\n");
  m.add("   2. Soundplayer/Covox at Lpt2\r\n");
  m.add("   3. SoundBlaster\r\n");
  m.add("   4. Internal Honker\r\n");
  m.add("Your Choise :$");
  return m;
}

inline constexpr std::string_view speed_menu_text =
    "\r\n\r\nSelect Sound Speed :\r\n"
    "   1.  8 Khz, For Slow Computers\r\n"
    "   2. 10 Khz, For Medium Computers\r\n"
    "   3. 14 Khz, For Medium-Fast Computers\r\n"
    "   4. 16 Khz, For Fast Computers\r\n"
    "   5. 20 Khz, For Faster Computers\r\n"
    "   6. 25 Khz, For Mega-Fast Computers\r\n"
    "\r\nYour Choise :$";

template <std::size_t N>
constexpr auto make_text(std::string_view s) {
  Bytes<N> b;
  b.add(s);
  return b;
}

// Strings stored back to back, each ended by a 0 byte, then `end_marker` bytes of 1.
template <std::size_t N, std::size_t Count>
constexpr auto make_strings(std::string_view first, const char* const (&rest)[Count], bool end_marker) {
  Bytes<N> b;
  if (!first.empty()) {
    b.add(first);
    b.add_byte(0);
  }
  for (const char* s : rest) {
    b.add(s);
    b.add_byte(0);
  }
  if (end_marker) b.add_byte(1);
  return b;
}

}  // namespace detail

// Why a run could not go on: set by the show, printed by the entry point once the
// text screen is back.
struct ShowFailure {
  std::uint8_t status = 0;          // exit status; 0 = no failure
  std::array<char, 160> message{};  // '$'-terminated, for DOS function 0x09
};

// The show's fixed data area, at the start of a segment of the program's data.
struct ShowData {
  // Entry point and dialogue.
  std::array<std::uint8_t, 4000> saved_text_screen{};
  std::uint8_t saved_cursor_column = 0;
  std::uint8_t saved_cursor_row = 0;
  std::array<std::uint8_t, detail::device_menu_size> device_menu = detail::make_device_menu().data;
  std::array<std::uint8_t, detail::speed_menu_text.size()> speed_menu =
      detail::make_text<detail::speed_menu_text.size()>(detail::speed_menu_text).data;

  // Show run.
  std::uint16_t compressed_picture_block = 0;  // segment of Dravel.003 as read, freed once decoded
  std::uint16_t picture_block = 0;             // segment of the decoded picture (PictureBuffer)
  std::array<std::array<char, 11>, 4> data_file_names{{{"Dravel.002"}, {"Dravel.003"}, {"Dravel.004"}, {"Dravel.005"}}};
  std::uint16_t file_handle = 0;  // the DOS handle of the data file being read
  // The title scene's 14 lines of 39 characters, each ended by a 0, then a 1 that ends the list.
  std::array<std::uint8_t, 561> TitleLines = detail::make_strings<561>({}, texts::title_lines, true).data;
  // The phone-list scene's heading and five lines, each ended by a 0.
  std::array<std::uint8_t, 200> PhoneList = detail::make_strings<200>("Phone Numbers:", texts::phone_lines, false).data;
  // The credits panel's " MADE BY  " and five lines, each ended by a 0.
  std::array<std::uint8_t, 116> CreditLines = detail::make_strings<116>(" MADE BY  ", texts::credit_lines, false).data;

  // Fonts, read from the data files.
  std::array<std::uint8_t, 4096> TextFont{};     // Dravel.004: 256 glyphs of 8 x 16 dots, 16 bytes each
  std::array<std::uint8_t, 256> blank_glyph{};   // the scroller's space, all zeros: its table's first glyph
  std::array<std::uint8_t, 16384> ScrollFont{};  // Dravel.002: the scroller's glyphs of 41h to 80h, 256 bytes each

  // Scroller.
  std::array<std::uint8_t, 950> scroll_text = detail::make_text<950>(texts::scroll_text).data;
  std::array<std::uint8_t, 48> scroller_palette = [] {
    std::array<std::uint8_t, 48> p{};
    for (int k = 0; k < 16; ++k) {
      p[3 * k] = std::uint8_t(4 * k);
      p[3 * k + 1] = std::uint8_t(4 * k);
      p[3 * k + 2] = std::uint8_t(30 + 2 * k);
    }
    return p;
  }();
  ScrollerState scroller{};

  ShowFailure failure{};
};

static_assert(offsetof(ShowData, ScrollFont) == offsetof(ShowData, blank_glyph) + 256,
              "the blank glyph and the scroller font form one table of 65 glyphs");
static_assert(sizeof(texts::scroll_text) == 950, "the scroll text has 949 characters");
static_assert(detail::make_strings<561>({}, texts::title_lines, true).size == 561, "14 title lines of 39 characters");
static_assert(detail::make_strings<200>("Phone Numbers:", texts::phone_lines, false).size == 200,
              "phone lines of 36, 36, 36, 34 and 38 characters");
static_assert(detail::make_strings<116>(" MADE BY  ", texts::credit_lines, false).size == 116,
              "credit lines of 23, 13, 14, 25 and 25 characters");
static_assert(sizeof(ShowData) < 60000, "the show data fits the program's segment");

// The offset of a field in the show data, as the program's code would name it: the
// show data starts its segment, so this is the field's offset in that segment.
template <class Field>
std::uint16_t show_offset(const ShowData& show, const Field& field) {
  return std::uint16_t(reinterpret_cast<const std::uint8_t*>(&field) - reinterpret_cast<const std::uint8_t*>(&show));
}

}  // namespace dravel
