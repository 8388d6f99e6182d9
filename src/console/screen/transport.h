// Where the screen model wrote since the terminal was last brought in step,
// kept in the transport (screen_part.h) for the renderer.
#pragma once

#include "console/screen/screen_part.h"

namespace lpda {

// Columns first..last of screen row `row` (1-based) were written.
[[gnu::always_inline]] inline void touch_cells(int row, int first, int last) {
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
