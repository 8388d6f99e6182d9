// Where the text being edited shows while standard output is a stream and
// standard input is a terminal: on that terminal, as one line redrawn in
// place, since the program does not know the terminal's screen there.
#pragma once

#include <string_view>

namespace lpda {

// Shows `text` with the terminal cursor on position `pos`.
void echo_line(std::string_view text, int pos);

// The new line behind an answer, and the bell, on that terminal.
void echo_new_line();
void echo_bell();

// Ends the line an unfinished answer left on that terminal (at the end of a
// run), so that what comes after it starts on a line of its own.
void echo_finish();


}  // namespace lpda
