// What the input layer keeps for a run: the view of the answer on a terminal
// while output goes to a stream.
#pragma once

#include "console/keys/keys_part.h"

namespace lpda {

// The answer as it shows on the terminal that shows it while output goes to
// a stream.
struct EchoView {
    int cells = 79;         // cells the answer may use on its row
    int shown = 0;          // cells drawn from the answer's start
    int cursor = 0;         // cells from the answer's start to the terminal cursor
    bool row_open = false;  // a kept answer whose row is not yet ended
    int start_col = 1;      // the terminal column of the answer's first cell
    // The prompt has been written to the stream but is not yet known to be on
    // the terminal (see hold_until_prompt_shown).
    bool prompt_unconfirmed = false;
};

struct InputPart : KeysPart {
    EchoView echo_view;
    bool reader_keeps_up = true;  // the stream's reader took what it was given in time
};

[[gnu::always_inline]] inline InputPart& input_part() { return static_cast<InputPart&>(session_base()); }

}  // namespace lpda
