// The views of the answer being edited: the screen cells, the terminal while
// output goes to a stream, or none. The editing actions change the LineEdit
// and then ask its view to show the change.
#pragma once

#include "console/input/line_edit.h"

namespace lpda {

// Opens the view that fits the destination and the keyboard, where the
// cursor stands now.
void open_view(LineEdit& e);

// The text again from position `from` to its end, then `blanks` blanks where
// it has become shorter; the cursor on the edit position.
void show_text_from(LineEdit& e, int from, int blanks);

// The cursor on the edit position.
void show_position(LineEdit& e);

void sound_bell(const LineEdit& e);

// The cursor's shape: a block in insert mode, an underline in overwrite mode.
void show_insert_mode(const LineEdit& e);

// Leaves the editor: the cursor behind the last character, hidden.
void close_view(LineEdit& e);

// Enter was pressed, or a break key: what the stream view does then.
void view_answer_entered(const LineEdit& e);
void view_answer_dropped(const LineEdit& e);

}  // namespace lpda
