// The glyphs of the PC character set (code page 437), for the bytes of a
// typed answer that are not printable ASCII: every byte of the text takes
// exactly one cell, so a control byte is shown as its glyph, never sent raw.
#pragma once

#include <string_view>

namespace lpda {

// The UTF-8 encoding of the glyph of byte `b`; printable ASCII as itself.
std::string_view cp437_utf8(unsigned char b);

// The code, 127 to 255, whose glyph is the character `c`; -1 when none has it.
// The glyphs of the control codes 1 to 31 give -1 too: typed, those codes are
// editing keys, not characters.
int cp437_code_of(char32_t c);

}  // namespace lpda
