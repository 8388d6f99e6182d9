// What the terminal description ($TERM in the system's terminfo database)
// says about the host terminal, where the renderer needs to know.
#pragma once

namespace lpda {

// Whether the terminal fills erased cells with the current background colour
// (terminfo's bce flag). False for an unknown $TERM, or where the terminfo
// library is missing: the renderer then writes every blank that must show in
// a colour, which is right on every terminal.
bool terminal_has_background_colour_erase();

}  // namespace lpda
