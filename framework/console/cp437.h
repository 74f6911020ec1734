// The PC's character set, code page 437, as UTF-8 for today's terminals.
// Every byte has a visible glyph (control positions included), so no byte
// of a screen ever reaches the terminal as a control character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// UTF-8 for one byte: ASCII 0x20-0x7E as itself, 0x00 as a blank, all
// others as their CP437 glyphs ("\u263A" for 0x01, "\u2302" for 0x7F, ...).
std::string_view cp437_glyph(uint8_t byte);

void append_cp437(std::string_view bytes, std::string* utf8);

}  // namespace fw
