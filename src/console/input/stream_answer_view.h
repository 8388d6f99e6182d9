// Where the text being edited shows while standard output is a stream and
// standard input is a terminal: on that terminal, since the stream does not
// go there.
//
// The program does not know that terminal's screen, only where on it the
// answer starts: right behind the prompt, when something (tee) shows the
// stream there, since the program wrote that prompt; at the start of a row
// of its own otherwise. The view therefore touches only the cells of the
// answer, with moves relative to where it starts (CUB, ESC [ n D), never a
// carriage return or an erase to the end of the row, which would take the
// prompt away with it. It keeps to the rest of that row, less its last
// column (where a terminal's pending wrap would make relative moves
// ambiguous); a longer answer scrolls sideways inside it.
//
// Where the stream may be shown on the terminal (it is a pipe or a socket,
// `lpda | tee log`), the view takes its copy away on Enter, before the answer
// goes to the stream, so that the terminal then shows each prompt once with
// its answer, exactly as the log; and it draws a new answer's first copy only
// once the prompt in front of it is on the terminal (the reader has taken the
// stream, and the terminal's report of its cursor, asked after that, shows it
// where the answer starts), so that keys typed right behind Enter do not land
// where the last answer stood. Where it cannot be (a file), the view keeps
// each answer on a row of its own.
#pragma once

#include <string_view>

namespace lpda {

// A new answer starts; `stream_column` is where it starts in the stream's line.
void echo_begin(int stream_column);

// Shows `text` with the terminal cursor on position `pos`.
void echo_line(std::string_view text, int pos);

// Enter was pressed: the copy goes, or stays and its row is ended.
void echo_answer_entered();

// The answer was dropped (a break key): the copy goes where the stream is
// shown; otherwise it stays for echo_finish to end its row.
void echo_answer_dropped();

void echo_bell();

// Ends the row an answer left on that terminal (at the end of a run), so
// that what the terminal shows next starts on a row of its own.
void echo_finish();

}  // namespace lpda
