// The editing actions, and the table from the key table's actions to them.
#include "console/input/edit_actions.h"

#include <algorithm>
#include <array>

#include "console/input/edit_view.h"

namespace lpda {

namespace {

// Only ASCII letters and digits make a word, so a decimal point splits one: the word moves see
// "3.5" as two words.
bool is_word_char(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

int length(const LineEdit& e) { return static_cast<int>(e.text.size()); }

void move_cursor_to(LineEdit& e, int p) {
    e.pos = p;
    show_position(e);
}

// Needs p below the text's length. The rest moves one cell left, so one blank covers the cell the
// last character leaves.
void erase_character(LineEdit& e, int p) {
    e.text.erase(static_cast<std::size_t>(p), 1);
    e.pos = p;
    show_text_from(e, p, 1);
}

void no_action(LineEdit&) {}

}  // namespace

void put_characters(LineEdit& e, const std::string& chars) {
    const int k = static_cast<int>(chars.size());
    const int len = length(e);
    const int from = e.pos;
    if (e.insert_mode) {
        // Both length checks come before any change, so a refused group leaves text and position
        // as they were.
        if (len + k > max_answer_length) return beep(e);
        e.text.insert(static_cast<std::size_t>(e.pos), chars);
    } else {
        if (e.pos + k > max_answer_length) return beep(e);
        // Covers only what is there and appends the rest: with 5 characters, position 3 and 4
        // typed, 2 are replaced and the text grows to 7.
        e.text.replace(static_cast<std::size_t>(e.pos), static_cast<std::size_t>(std::min(k, len - e.pos)), chars);
    }
    e.pos += k;
    // Redraws from the old position, with no blanks since the text never gets shorter here.
    show_text_from(e, from, 0);
}

void delete_before(LineEdit& e) {
    if (length(e) == 0) return;
    erase_character(e, e.pos == 0 ? 0 : e.pos - 1);
}

void delete_at(LineEdit& e) {
    if (e.pos < length(e)) erase_character(e, e.pos);
}

// From position 10 this puts in 6 blanks, reaching 16; in overwrite mode they cover text. From 248
// on the next stop would be 256, so the bell sounds instead.
void tab(LineEdit& e) { put_characters(e, std::string(static_cast<std::size_t>(8 - e.pos % 8), ' ')); }

void move_left(LineEdit& e) {
    if (e.pos > 0) move_cursor_to(e, e.pos - 1);
}

void move_right(LineEdit& e) {
    if (e.pos < length(e)) move_cursor_to(e, e.pos + 1);
    else put_characters(e, " ");
}

void move_home(LineEdit& e) { move_cursor_to(e, 0); }

void move_end(LineEdit& e) { move_cursor_to(e, length(e)); }

// In "ab, cd", position 5 goes to 4, the start of its own word, and position 4 goes back to 0.
void word_left(LineEdit& e) {
    int i = e.pos;
    while (i > 0 && !is_word_char(static_cast<unsigned char>(e.text[i - 1]))) --i;
    while (i > 0 && is_word_char(static_cast<unsigned char>(e.text[i - 1]))) --i;
    move_cursor_to(e, i);
}

// Without a following word the position ends up behind the last character.
void word_right(LineEdit& e) {
    const int len = length(e);
    int i = e.pos;
    while (i < len && is_word_char(static_cast<unsigned char>(e.text[i]))) ++i;
    while (i < len && !is_word_char(static_cast<unsigned char>(e.text[i]))) ++i;
    move_cursor_to(e, i);
}

void delete_to_end(LineEdit& e) {
    // Taken before the erase, since it tells how many old cells need blanks.
    const int len = length(e);
    e.text.erase(static_cast<std::size_t>(e.pos));
    show_text_from(e, e.pos, len - e.pos);
}

void clear_line(LineEdit& e) {
    const int len = length(e);
    e.text.clear();
    e.pos = 0;
    show_text_from(e, 0, len);
}

void toggle_insert(LineEdit& e) { e.insert_mode = !e.insert_mode; }

void beep(LineEdit& e) { sound_bell(e); }

void run_edit_action(LineEdit& e, EditAction action) {
    using Action = void (*)(LineEdit&);
    // In the order of EditAction.
    static constexpr std::array<Action, 17> actions{
        no_action,      // put_character: the editor's loop collects the characters
        no_action,      // enter: the editor's loop ends the answer
        no_action,      // break_run: the editor's loop ends the run
        delete_before,  // delete_before
        delete_at,      // delete_at
        tab,            // tab
        move_left,      // move_left
        move_right,     // move_right
        move_home,      // move_home
        move_end,       // move_end
        word_left,      // word_left
        word_right,     // word_right
        delete_to_end,  // delete_to_end
        clear_line,     // clear_line
        toggle_insert,  // toggle_insert
        no_action,      // nothing
        beep,           // beep
    };
    // Catches a missing or extra entry, but not two entries in the wrong order.
    static_assert(static_cast<std::size_t>(EditAction::beep) + 1 == actions.size());
    actions[static_cast<std::size_t>(action)](e);
}

}  // namespace lpda
