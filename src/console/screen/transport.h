// The output's way to the host, one record: what the console has produced and
// not yet sent (the stream's bytes, the screen events, the bells) and whether
// the terminal is to show its cursor. The screen model and the answer's views
// add to it; the terminal layer sends it (and keeps, apart, what the host
// terminal is known to show). The console record holds only what the user
// sees.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "console/screen/cells.h"

namespace lpda {

// The columns of one screen row written since the terminal was last brought
// in step; none while first > last.
struct TouchedColumns {
    int first = screen_columns + 1;
    int last = 0;
};

struct Transport {
    // From the start of a run to its end output is sent; before and after it
    // is dropped.
    bool sending = false;
    std::string stream_bytes;         // stream output not yet written
    std::vector<ScreenEvent> events;  // screen events not yet rendered
    // Where the screen model wrote, row by row: the renderer looks for
    // changed cells there alone, as curses keeps each line's first and last
    // changed character. A repaint looks everywhere.
    std::array<TouchedColumns, screen_rows> touched{};
    int pending_bells = 0;  // bells to sound at the next rendering
    // The terminal cursor is shown only while the line editor waits.
    bool cursor_shown = false;
    // Characters put on the screen or the stream since the run began (an
    // in-memory run's input may end after so many).
    std::size_t characters_put = 0;
};

inline Transport the_transport;
inline Transport& transport() { return the_transport; }

// Forgets everything: nothing pending, nothing known of the terminal.
void reset_transport();

// Columns first..last of screen row `row` (1-based) were written.
inline void touch_cells(int row, int first, int last) {
    TouchedColumns& span = transport().touched[row - 1];
    if (first < span.first) span.first = first;
    if (last > span.last) span.last = last;
}
// Every cell of rows first_row..last_row was written.
void touch_rows(int first_row, int last_row);
// The text window moved up a row: what was touched moves with its cells, and
// the row that came in at the bottom is touched whole.
void scroll_touched();

}  // namespace lpda
