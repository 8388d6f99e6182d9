// The character set of the user's locale.
#pragma once

namespace lpda {

// Whether glyphs go out, and keys come in, as UTF-8 (LC_CTYPE's character
// set; numbers stay in the C locale). Where the locale the environment names
// cannot be set (named but not installed), the character set is taken from
// that name, as terminal programs do.
bool locale_is_utf8();

// Whether a locale name ("en_US.UTF-8", "de_DE.utf8@euro") names UTF-8 as its
// character set: the part after the '.' and before any '@', compared without
// case, '-' and '_'.
bool locale_name_is_utf8(const char* name);

}  // namespace lpda
