// The character set of the user's locale.
#pragma once

namespace lpda {

// Whether glyphs go out, and keys come in, as UTF-8 (LC_CTYPE's character
// set; numbers stay in the C locale).
bool locale_is_utf8();

}  // namespace lpda
