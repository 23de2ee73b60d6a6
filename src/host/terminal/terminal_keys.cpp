/*
 * Turns the bytes a terminal sends into PC keystrokes, one key a call. The first byte decides the
 * path: ESC leads to the sequence decoders, whose final byte or number picks a scan code, a byte
 * from 0x80 up is stepped over as a UTF-8 character, and the rest are looked up as characters.
 * Nothing is remembered between calls, so an unfinished sequence has to be handed in again from
 * its ESC, with more bytes behind it.
 */
#include "host/terminal/terminal_keys.hpp"

#include "host/runs/pc_keys.hpp"

namespace dravel {
namespace {

constexpr std::uint8_t esc_byte = 0x1B;

DecodedKey special(std::size_t length, std::uint8_t make_code) { return DecodedKey{length, KeyStroke{make_code, 0}}; }

DecodedKey skipped(std::size_t length) { return DecodedKey{length, std::nullopt}; }

DecodedKey esc_key() { return DecodedKey{1, KeyStroke{scan_code::esc, esc_byte}}; }

std::optional<std::uint8_t> key_for_final(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return scan_code::up;
    case 'B': return scan_code::down;
    case 'C': return scan_code::right;
    case 'D': return scan_code::left;
    case 'H': return scan_code::home;
    case 'F': return scan_code::end;
    case 'P': return scan_code::f1;
    case 'Q': return std::uint8_t(scan_code::f1 + 1);
    case 'R': return std::uint8_t(scan_code::f1 + 2);
    case 'S': return std::uint8_t(scan_code::f1 + 3);
    default: return std::nullopt;
  }
}

// ESC [ number ~, as VT220-style terminals send the editing and function keys.
std::optional<std::uint8_t> key_for_tilde(unsigned number) {
  switch (number) {
    case 1:
    case 7: return scan_code::home;
    case 2: return scan_code::insert;
    case 3: return scan_code::del;
    case 4:
    case 8: return scan_code::end;
    case 5: return scan_code::page_up;
    case 6: return scan_code::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    // Counts up from F1, whose scan codes run on to F10: 15 gives F1 + 4, which is F5. The numbers
    // skip 16, so F6 starts again at 17.
    case 15: return std::uint8_t(scan_code::f1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return std::uint8_t(scan_code::f1 + 5 + number - 17);
    case 23: return scan_code::f11;
    case 24: return scan_code::f12;
    default: return std::nullopt;
  }
}

DecodedKey decode_csi(std::span<const std::uint8_t> bytes, bool complete) {
  // The Linux console sends F1 to F5 as ESC [ [ A to E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    // Taking only the ESC leaves the brackets to be decoded as typed characters by the next calls.
    if (bytes.size() < 4) return complete ? esc_key() : skipped(0);
    std::uint8_t f = bytes[3];
    if (f >= 'A' && f <= 'E') return special(4, std::uint8_t(scan_code::f1 + f - 'A'));
    return skipped(4);
  }
  unsigned first_parameter = 0;
  bool in_first = true;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    std::uint8_t b = bytes[i];
    if (b >= 0x40 && b <= 0x7E) {  // the final byte
      std::optional<std::uint8_t> code = b == '~' ? key_for_tilde(first_parameter) : key_for_final(b);
      // An unknown sequence is taken whole, so its tail is not typed as characters.
      return code ? special(i + 1, *code) : skipped(i + 1);
    }
    if (b < 0x20 || b > 0x3F) return esc_key();  // not a sequence after all
    // Later parameters, such as modifiers, are passed over: ESC [ 15;5 ~ is plain F5.
    if (b == ';') in_first = false;
    // The bound stops the number at 9999 at most, so a long run of digits cannot overflow it.
    if (in_first && b >= '0' && b <= '9' && first_parameter < 1000) {
      first_parameter = first_parameter * 10 + (b - '0');
    }
  }
  return complete ? esc_key() : skipped(0);
}

std::size_t utf8_length(std::uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  // A stray continuation byte (0x80 to 0xBF) or 0xF8 and up counts as one byte, so decoding moves
  // on.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

DecodedKey decode_terminal_key(std::span<const std::uint8_t> bytes, bool complete) {
  std::uint8_t first = bytes[0];
  if (first >= 0x80) {
    // A character outside ASCII (UTF-8): no key of the US layout types it.
    std::size_t length = utf8_length(first);
    if (bytes.size() < length) return complete ? skipped(bytes.size()) : skipped(0);
    return skipped(length);
  }
  if (first != esc_byte) return DecodedKey{1, key_for_character(first)};
  if (bytes.size() == 1) return complete ? esc_key() : skipped(0);
  if (bytes[1] == '[') return decode_csi(bytes, complete);
  if (bytes[1] == 'O') {
    if (bytes.size() == 2) return complete ? esc_key() : skipped(0);
    auto code = key_for_final(bytes[2]);
    return code ? special(3, *code) : skipped(3);
  }
  // ESC before any other byte is the Esc key alone; that byte is decoded next.
  return esc_key();
}

}  // namespace dravel
