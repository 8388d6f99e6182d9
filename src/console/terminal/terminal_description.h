// What the terminal description ($TERM in the system's terminfo database)
// says about the host terminal, where the program needs to know: whether it
// erases in the background colour, how its keypad is switched to the keys
// the description lists, and the bytes of those keys.
#pragma once

#include <string>

namespace lpda {

// Reads the description of terminal `term` (the value of $TERM); false for
// an empty or unknown name, or where the terminfo library is missing: the
// queries below then answer as for a terminal described by nothing at all.
bool load_terminal_description(const char* term);

// A boolean capability (bce); false where the description lacks it.
bool terminal_flag(const char* capname);

// A string capability (smkx, kdch1 ...) as the bytes to send or to expect,
// its delays ($<5>) taken out; empty where the description lacks it.
std::string terminal_string(const char* capname);

// TERM=dumb (Emacs' shell buffer, simple consoles): a terminal that shows
// control sequences as junk, and edits its lines itself.
bool terminal_is_dumb(const char* term);

// Whether the terminal fills erased cells with the current background colour
// (terminfo's bce flag). False for an unknown $TERM, or where the terminfo
// library is missing: the renderer then writes every blank that must show in
// a colour, which is right on every terminal.
inline bool terminal_has_background_colour_erase() { return terminal_flag("bce"); }

}  // namespace lpda
