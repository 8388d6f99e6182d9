// Sends what the console operations produced: the stream bytes as they are,
// or, for a terminal, the control sequences that bring it in step with the
// screen cells. The one path by which the program's output leaves it.
#pragma once

namespace lpda {

// From the start of a run to its end output is sent; before and after it is
// dropped.
void start_output();
void stop_output();
bool output_running();

// Brings the terminal in step with the screen, or writes the stream bytes.
void flush_output();

// Draws the whole screen again from the cells (after a resize or a stop).
void redraw_terminal();

}  // namespace lpda
