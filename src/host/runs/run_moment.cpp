#include "host/runs/run_moment.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "host/runs/pc_keys.hpp"

namespace dravel {
namespace {

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string hex_byte(std::uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint8_t> hex(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.size() != 2 || error != std::errc{} || end != text.data() + 2) return std::nullopt;
  return std::uint8_t(value);
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const std::optional<std::uint8_t> byte = hex(text.substr(i + 1, 2));
    if (!byte) return std::nullopt;
    out += char(*byte);
    i += 2;
  }
  return out;
}

// "2400:01:1b" or "2401:81".
std::optional<RunInput::SentKey> sent_key(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> frame = decimal(text.substr(0, colon));
  const std::string_view codes = text.substr(colon + 1);
  const std::optional<std::uint8_t> scan = hex(codes.substr(0, 2));
  std::optional<std::uint8_t> character = std::uint8_t{0};
  if (codes.size() > 2) character = codes[2] == ':' ? hex(codes.substr(3)) : std::nullopt;
  if (!frame || !scan || !character) return std::nullopt;
  return RunInput::SentKey{*frame, {*scan, *character}};
}

std::string set_keys(RunInput& input, std::string_view value) {
  const std::optional<std::string> typed = percent_decoded(value);
  if (!typed) return "keys: a % is not followed by two hex digits";
  for (char c : *typed) {
    const std::optional<KeyStroke> key = key_for_character(static_cast<unsigned char>(c));
    if (!key) return "keys: only ASCII characters can be typed";
    input.add_waited_key(*key);
  }
  return {};
}

std::string set_sent(RunInput& input, std::string_view value) {
  std::uint64_t last_frame = 0;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view item = value.substr(0, comma);
    const std::optional<RunInput::SentKey> key = sent_key(item);
    if (!key) return "sent: '" + std::string(item) + "' is not FRAME:SCAN or FRAME:SCAN:CHARACTER (hex codes)";
    if (key->frame < last_frame) return "sent: the keys are not in frame order at '" + std::string(item) + "'";
    last_frame = key->frame;
    input.add_sent_key(key->frame, key->key);
    value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
  }
  return {};
}

}  // namespace

std::string moment_text(const RunInput& input, std::uint64_t frame) {
  std::string text;
  if (!input.waited_keys().empty()) {
    text += "keys=";
    for (const KeyStroke& key : input.waited_keys()) {
      const char c = char(key.char_code);
      text += unreserved(c) ? std::string(1, c) : "%" + hex_byte(key.char_code);
    }
    text += '&';
  }
  std::string sent;
  for (const RunInput::SentKey& key : input.sent_keys()) {
    if (key.frame >= frame) break;
    sent += (sent.empty() ? "" : ",") + std::to_string(key.frame) + ':' + hex_byte(key.key.scan_code);
    if (key.key.char_code) sent += ':' + hex_byte(key.key.char_code);
  }
  if (!sent.empty()) text += "sent=" + sent + '&';
  return text + "frame=" + std::to_string(frame);
}

std::variant<RunMoment, std::string> parse_moment(std::string_view text) {
  RunMoment moment;
  bool keys = false, sent = false, frame = false;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    const std::string_view name = part.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view{} : part.substr(equals + 1);
    std::string error;
    if (name == "keys" && !keys) {
      keys = true;
      error = set_keys(moment.input, value);
    } else if (name == "sent" && !sent) {
      sent = true;
      error = set_sent(moment.input, value);
    } else if (name == "frame" && !frame) {
      frame = true;
      const std::optional<std::uint64_t> number = decimal(value);
      if (!number) error = "frame: '" + std::string(value) + "' is not a frame number";
      moment.frame = number.value_or(0);
    } else if (name == "keys" || name == "sent" || name == "frame") {
      error = std::string(name) + " is given twice";
    } else {
      error = "'" + std::string(name) + "' is not a part of a link (keys, sent and frame are)";
    }
    if (!error.empty()) return error;
  }
  if (!frame) return std::string("the link names no frame (as in keys=36&frame=10000)");
  return moment;
}

}  // namespace dravel
