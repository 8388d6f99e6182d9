// What the keys layer keeps for a run: the bytes read and not yet decoded,
// and what is known of the terminal's keys.
#pragma once

#include <string>

#include "console/keys/key_decoder.h"
#include "console/terminal/terminal_part.h"

namespace lpda {

struct KeysPart : TerminalPart {
    std::string pending;         // bytes read from a terminal, not yet decoded
    bool last_was_cr = false;    // redirected input: the previous byte was CR
    TerminalKeys listed_keys;    // the keys of the terminal description
    bool reports_cursor = true;  // the terminal answers ESC [ 6 n
};

[[gnu::always_inline]] inline KeysPart& keys_part() { return static_cast<KeysPart&>(session_base()); }

}  // namespace lpda
