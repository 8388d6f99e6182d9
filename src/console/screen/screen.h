// The console screen: 25 rows of 80 cells, the cursor with its pending-wrap
// column, the current colours and the destination of output.
//
// The cells are the truth; a terminal is only a rendering of them (see
// renderer.h). With the stream destination the cells are not used: the
// characters go to standard output as bytes with CR LF line ends.
#pragma once

#include <string_view>

#include "console/screen/screen_part.h"

namespace lpda {

// The cursor column of the rules: the screen's on a terminal, the stream
// column on a stream.
int cursor_column();

// Writes a character at the cursor in the current colours; from the
// pending-wrap column a new line comes first. On a stream, the byte.
void put_char(unsigned char c);
void new_line();

// Writes the characters of `text` one after the other, as put_char writes
// each: no fit rule, no zones (the print statements' items, the line
// input's prompts and messages, the error report).
void put_text(std::string_view text);
// Writes `count` blanks, as put_char(' ') so many times.
void put_blanks(int count);
void clear_screen();
void set_text_colour(int foreground);

}  // namespace lpda
