// The line editor's actions, one small function each over the answer being
// edited (LineEdit); each asks the answer's view to show what it changed.
#pragma once

#include <string>

#include "console/input/key_table.h"
#include "console/input/line_edit.h"

namespace lpda {

// Puts characters in at the edit position: in insert mode they push the rest
// on, in overwrite mode they cover it. The whole group goes in, or none of it
// (with a bell) when the answer would grow past 255 characters.
void put_characters(LineEdit& e, const std::string& chars);

void delete_before(LineEdit& e);  // Backspace: the character before the position, or the first one at 0
void delete_at(LineEdit& e);      // Del: the character at the position
void tab(LineEdit& e);            // blanks up to the next multiple of 8
void move_left(LineEdit& e);
void move_right(LineEdit& e);  // at the end of the text: a blank is put in
void move_home(LineEdit& e);
void move_end(LineEdit& e);
void word_left(LineEdit& e);   // to the start of the word before
void word_right(LineEdit& e);  // to the start of the next word
void delete_to_end(LineEdit& e);
void clear_line(LineEdit& e);
void toggle_insert(LineEdit& e);
void beep(LineEdit& e);

// The action of the key table's entry, for the actions that only change the
// answer (not put_character, enter or break_run, which the editor's loop
// handles itself).
void run_edit_action(LineEdit& e, EditAction action);

}  // namespace lpda
