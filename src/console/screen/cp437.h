// The glyphs of the PC character set (code page 437), for the bytes of a
// typed answer that are not printable ASCII: every byte of the text takes
// exactly one cell, so a control byte is shown as its glyph, never sent raw.
#pragma once

#include <string>
#include <string_view>

namespace lpda {

// The UTF-8 encoding of the glyph of byte `b`; printable ASCII as itself.
std::string_view cp437_utf8(unsigned char b);

// Appends what a terminal is sent for the cell holding byte `b`: printable
// ASCII as itself, any other byte as its glyph in UTF-8 where the terminal
// takes UTF-8, '?' where it does not.
void append_glyph(std::string& out, unsigned char b, bool utf8);

// The code, 127 to 255, whose glyph is the character `c`; -1 when none has it.
// The glyphs of the control codes 1 to 31 give -1 too: typed, those codes are
// editing keys, not characters.
int cp437_code_of(char32_t c);

}  // namespace lpda
