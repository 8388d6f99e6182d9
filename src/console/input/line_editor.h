// The line editor: one answer typed and edited where the cursor stands, up to
// 255 characters, ended by Enter. Its parts: the key table (key_table.h), the
// actions (edit_actions.h) over the answer's state (line_edit.h), and the
// views that show it (edit_view.h, stream_answer_view.h).
#pragma once

#include <string>

#include "console/input/line_edit.h"  // max_answer_length

namespace lpda {

// Whether the terminal that output goes to has shown each answer and its line
// end itself (TERM=dumb, keys read in its line mode, with its echo): the
// output then has them already.
bool answer_shown_by_terminal();

// Returns the typed text on Enter. Does not return on a break key (it throws
// a BreakKey) nor at the end of a redirected input (error 62).
std::string edit_line();

}  // namespace lpda
