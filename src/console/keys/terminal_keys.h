// The keys that the terminal description ($TERM's terminfo entry) lists, as
// a table for the key decoder: the cursor keys, Home, End, Ins, Del, the page
// keys and F1 to F12, alone and with the modifiers the description names.
#pragma once

#include "console/keys/key_decoder.h"

namespace lpda {

// From the description loaded (load_terminal_description); empty without
// one. Only sequences that start with ESC are taken: a key the description
// gives as one control byte (kbs=^H, a kdch1 of DEL) keeps the meaning the
// key table gives that byte.
TerminalKeys terminal_keys_from_description();

}  // namespace lpda
