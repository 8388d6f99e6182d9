// The line editor's key table: what each key does, as one of the editor's
// named actions, and whether it ends insert mode before it acts.
#pragma once

#include "console/keys/key_decoder.h"

namespace lpda {

enum class EditAction {
    put_character,  // the key's character goes into the answer
    enter,          // the answer is complete
    break_run,      // Ctrl-C, Ctrl-Break: the run ends
    delete_before,  // Backspace
    delete_at,      // Del
    tab,
    move_left,
    move_right,
    move_home,
    move_end,
    word_left,
    word_right,
    delete_to_end,
    clear_line,
    toggle_insert,
    nothing,  // the key is known and does nothing
    beep,     // the key is not one of the editor's
};

struct KeyMeaning {
    EditAction action;
    bool ends_insert;  // insert mode ends before the action
};

KeyMeaning key_meaning(const Key& key);

}  // namespace lpda
