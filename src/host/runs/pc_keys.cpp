#include "host/runs/pc_keys.hpp"

#include <array>
#include <utility>

#include "platform/machine.hpp"

namespace dravel {
namespace {

// Make codes 0x00 to 0x39 of the US layout: the unshifted and the shifted
// character. Zero where the key types nothing (Ctrl, Shift, Alt).
constexpr std::array<std::pair<char, char>, 0x3A> us_layout = {{
    {0, 0},     {0x1B, 0x1B}, {'1', '!'}, {'2', '@'}, {'3', '#'},  {'4', '$'},   {'5', '%'}, {'6', '^'},  {'7', '&'},
    {'8', '*'}, {'9', '('},   {'0', ')'}, {'-', '_'}, {'=', '+'},  {0x08, 0x08}, {0x09, 0},  {'q', 'Q'},  {'w', 'W'},
    {'e', 'E'}, {'r', 'R'},   {'t', 'T'}, {'y', 'Y'}, {'u', 'U'},  {'i', 'I'},   {'o', 'O'}, {'p', 'P'},  {'[', '{'},
    {']', '}'}, {0x0D, 0x0D}, {0, 0},     {'a', 'A'}, {'s', 'S'},  {'d', 'D'},   {'f', 'F'}, {'g', 'G'},  {'h', 'H'},
    {'j', 'J'}, {'k', 'K'},   {'l', 'L'}, {';', ':'}, {'\'', '"'}, {'`', '~'},   {0, 0},     {'\\', '|'}, {'z', 'Z'},
    {'x', 'X'}, {'c', 'C'},   {'v', 'V'}, {'b', 'B'}, {'n', 'N'},  {'m', 'M'},   {',', '<'}, {'.', '>'},  {'/', '?'},
    {0, 0},     {'*', '*'},   {0, 0},     {' ', ' '},
}};

std::optional<std::uint8_t> make_code_typing(char c) {
  if (c == 0) return std::nullopt;
  for (std::size_t code = 1; code < us_layout.size(); ++code) {
    if (us_layout[code].first == c || us_layout[code].second == c) return std::uint8_t(code);
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> key_for_character(unsigned char character) {
  switch (character) {
    case 0x0A: return KeyStroke{scan_code::enter, 0x0A};
    case 0x7F: return KeyStroke{scan_code::backspace, 0x08};
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x1B: break;
    default:
      if (character >= 0x01 && character <= 0x1A) {  // Ctrl+letter
        auto code = make_code_typing(char('a' + character - 1));
        return KeyStroke{*code, character};
      }
  }
  if (character >= 0x80) return std::nullopt;
  auto code = make_code_typing(char(character));
  if (!code) return std::nullopt;
  return KeyStroke{*code, character};
}

std::uint8_t character_for_scan_code(std::uint8_t make_code, bool shift, bool ctrl) {
  if (make_code >= us_layout.size()) return 0;
  auto [normal, shifted] = us_layout[make_code];
  char c = shift ? shifted : normal;
  if (ctrl && c >= 'a' && c <= 'z') return std::uint8_t(c - 'a' + 1);
  if (ctrl && c >= 'A' && c <= 'Z') return std::uint8_t(c - 'A' + 1);
  if (ctrl && make_code == scan_code::enter) return 0x0A;
  return std::uint8_t(c);
}

void press_esc_at_frame(Machine& pc, std::uint64_t frame) {
  const KeyStroke esc{scan_code::esc, 0x1B};
  pc.press_key(esc, frame * ticks_per_frame);
  pc.release_key(esc, (frame + 1) * ticks_per_frame);
}

}  // namespace dravel
