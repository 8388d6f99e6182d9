// The output's way to the host, one record: what the console has produced and
// not yet sent (the stream's bytes, the screen events, the bells), whether the
// terminal is to show its cursor, and what the host terminal is known to
// show. The screen model and the answer's views add to it; the terminal layer
// sends it and keeps the known terminal. The console record holds only what
// the user sees.
#pragma once

#include <string>
#include <vector>

#include "console/screen/cells.h"
#include "console/screen/known_terminal.h"

namespace lpda {

struct Transport {
    // From the start of a run to its end output is sent; before and after it
    // is dropped.
    bool sending = false;
    std::string stream_bytes;         // stream output not yet written
    std::vector<ScreenEvent> events;  // screen events not yet rendered
    int pending_bells = 0;            // bells to sound at the next rendering
    // The terminal cursor is shown only while the line editor waits.
    bool cursor_shown = false;
    KnownTerminal known;  // what the terminal shows (the renderer's)
};

Transport& transport();

// Forgets everything: nothing pending, nothing known of the terminal.
void reset_transport();

}  // namespace lpda
