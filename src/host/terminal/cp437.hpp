#pragma once

#include <cstdint>
#include <string>

namespace dravel {

// Code page 437, the PC's character set, as Unicode: the glyph the VGA's text mode
// shows for each byte, control range included (0x01 is a smiling face, 0xC4 a
// horizontal line). Byte 0 shows blank and maps to a space.
char32_t cp437_to_unicode(std::uint8_t byte);

// Appends the UTF-8 form of that glyph.
void append_cp437_as_utf8(std::uint8_t byte, std::string& out);

}  // namespace dravel
