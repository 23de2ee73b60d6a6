#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace dravel::json {

// JSON text for the page, written as plain strings.

// Printable ASCII as it is; every other byte (a module's names may hold any) as
// the code point of the same number.
inline std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

inline std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

inline std::string boolean(bool value) { return value ? "true" : "false"; }

// Pieces of a JSON object or array, joined with commas.
class List {
 public:
  List& add(std::string_view name, const std::string& json) {
    next();
    text_ += quote(name);
    text_ += ':';
    text_ += json;
    return *this;
  }
  List& add(std::string_view name, std::uint64_t value) { return add(name, std::to_string(value)); }
  List& item(const std::string& json) {
    next();
    text_ += json;
    return *this;
  }
  std::string object() const { return '{' + text_ + '}'; }
  std::string array() const { return '[' + text_ + ']'; }

 private:
  void next() {
    if (!text_.empty()) text_ += ',';
  }
  std::string text_;
};

}  // namespace dravel::json
