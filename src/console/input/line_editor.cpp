// The line editor: keys to actions, the text, and the screen kept in step.
#include "console/input/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/errors/run_error.h"
#include "console/input/line_echo.h"
#include "console/keys/keyboard.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/terminal/host_terminal.h"

namespace lpda {

namespace {

// Typed characters are put in together, at most this many at a time.
constexpr std::size_t group_limit = 16;

enum class Action {
    put,
    enter,
    backspace,
    del,
    tab,
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    delete_to_end,
    clear,
    toggle_insert,
    nothing_ends_insert,
    brk,
    nothing,
    beep,
};

// Where the text shows while it is edited.
enum class View { screen, echo, none };

struct LineEdit {
    std::string text;
    int pos = 0;
    bool insert_mode = false;
    std::string collected;
    View view = View::none;
    int start = 0;  // the cell of position 0, counted from row 1 column 1 (0-based)
};

bool is_word_char(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// The key table: what a key does, and whether it ends insert mode first.
struct Translation {
    Action action;
    bool ends_insert;
};

Translation translate_code(int code) {
    switch (code) {
        case 13: return {Action::enter, true};
        case 8: return {Action::backspace, false};
        case 9: return {Action::tab, false};
        case 29: return {Action::left, true};
        case 28: return {Action::right, true};
        case 11: return {Action::home, true};
        case 14: return {Action::end, true};
        case 2: return {Action::word_left, true};
        case 6: return {Action::word_right, true};
        case 5: return {Action::delete_to_end, true};
        case 27:
        case 21: return {Action::clear, true};
        case 18: return {Action::toggle_insert, false};
        case 10: return {Action::nothing_ends_insert, true};
        case 3: return {Action::brk, false};
        case 20: return {Action::nothing, false};  // Ctrl-T: no function-key labels to show
        case 1:
        case 4:
        case 15:
        case 16:
        case 17:
        case 19:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26: return {Action::put, false};
        default: return code >= 32 ? Translation{Action::put, false} : Translation{Action::beep, false};
    }
}

Translation translate(const Key& key) {
    switch (key.kind) {
        case KeyKind::character: return translate_code(key.code);
        case KeyKind::left: return {Action::left, true};
        case KeyKind::right: return {Action::right, true};
        case KeyKind::home: return {Action::home, true};
        case KeyKind::end: return {Action::end, true};
        case KeyKind::ctrl_left: return {Action::word_left, true};
        case KeyKind::ctrl_right: return {Action::word_right, true};
        case KeyKind::ctrl_end: return {Action::delete_to_end, true};
        case KeyKind::insert: return {Action::toggle_insert, false};
        case KeyKind::del: return {Action::del, false};
        case KeyKind::ctrl_break: return {Action::brk, false};
        case KeyKind::function: return {Action::nothing, false};
        default: return {Action::beep, false};
    }
}

void beep(const LineEdit& e) {
    if (e.view == View::screen) ++console().pending_bells;
    else if (e.view == View::echo) echo_bell();
}

// Places the console cursor on the cell of position p. The cursor never rests
// in the pending-wrap column: a cell in column 1 that follows a cell of the
// text is reached the way the text flows there, by writing the character at
// the edit position (or a blank behind the text) once more from column 81.
// That moves the cursor to column 1 of the next row, scrolling the text
// window below row 24, and the cursor steps back onto the cell just written.
void place_cursor(LineEdit& e, int p) {
    Console& c = console();
    const int cell = e.start + p;
    const int row = cell / screen_columns + 1;
    const int col = cell % screen_columns + 1;
    if (col == 1 && p > 0) {
        const bool scrolls = row > text_window_rows;
        c.row = std::min(row - 1, text_window_rows);
        c.col = pending_wrap_column;
        const unsigned char ch = p < static_cast<int>(e.text.size()) ? static_cast<unsigned char>(e.text[p]) : ' ';
        put_char(ch);
        if (scrolls) e.start -= screen_columns;
        c.col = 1;
        return;
    }
    c.row = row < 1 ? 1 : row;
    c.col = col;
}

// Writes the text again from position `from` to its end, then `blanks`
// blanks where it has become shorter, and puts the cursor on the edit position.
void rewrite(LineEdit& e, int from, int blanks) {
    if (e.view == View::echo) {
        echo_line(e.text, e.pos);
        return;
    }
    if (e.view != View::screen) return;
    Console& c = console();
    place_cursor(e, from);
    auto put = [&](unsigned char ch) {
        if (c.col >= pending_wrap_column && c.row >= text_window_rows) e.start -= screen_columns;
        put_char(ch);
    };
    for (std::size_t i = static_cast<std::size_t>(from); i < e.text.size(); ++i)
        put(static_cast<unsigned char>(e.text[i]));
    for (int i = 0; i < blanks; ++i) put(' ');
    place_cursor(e, e.pos);
}

void move_to(LineEdit& e, int p) {
    e.pos = p;
    if (e.view == View::echo) echo_line(e.text, e.pos);
    else if (e.view == View::screen) place_cursor(e, p);
}

// Puts characters in at the edit position, by the mode's length rule.
void put_in(LineEdit& e, const std::string& chars) {
    const int k = static_cast<int>(chars.size());
    const int len = static_cast<int>(e.text.size());
    const int from = e.pos;
    if (e.insert_mode) {
        if (len + k > max_answer_length) return beep(e);
        e.text.insert(static_cast<std::size_t>(e.pos), chars);
    } else {
        if (e.pos + k > max_answer_length) return beep(e);
        e.text.replace(static_cast<std::size_t>(e.pos), static_cast<std::size_t>(std::min(k, len - e.pos)), chars);
    }
    e.pos += k;
    rewrite(e, from, 0);
}

void put_collected(LineEdit& e) {
    if (e.collected.empty()) return;
    OutputBatch batch;
    const std::string chars = std::move(e.collected);
    e.collected.clear();
    put_in(e, chars);
}

void delete_at(LineEdit& e, int p) {
    e.text.erase(static_cast<std::size_t>(p), 1);
    e.pos = p;
    rewrite(e, p, 1);
}

void act(LineEdit& e, Action action) {
    const int len = static_cast<int>(e.text.size());
    switch (action) {
        case Action::backspace:
            if (len == 0) return;
            delete_at(e, e.pos == 0 ? 0 : e.pos - 1);
            return;
        case Action::del:
            if (e.pos < len) delete_at(e, e.pos);
            return;
        case Action::tab: put_in(e, std::string(static_cast<std::size_t>(8 - e.pos % 8), ' ')); return;
        case Action::left:
            if (e.pos > 0) move_to(e, e.pos - 1);
            return;
        case Action::right:
            if (e.pos < len) move_to(e, e.pos + 1);
            else put_in(e, " ");
            return;
        case Action::home: move_to(e, 0); return;
        case Action::end: move_to(e, len); return;
        case Action::word_left: {
            int i = e.pos;
            while (i > 0 && !is_word_char(static_cast<unsigned char>(e.text[i - 1]))) --i;
            while (i > 0 && is_word_char(static_cast<unsigned char>(e.text[i - 1]))) --i;
            move_to(e, i);
            return;
        }
        case Action::word_right: {
            int i = e.pos;
            while (i < len && is_word_char(static_cast<unsigned char>(e.text[i]))) ++i;
            while (i < len && !is_word_char(static_cast<unsigned char>(e.text[i]))) ++i;
            move_to(e, i);
            return;
        }
        case Action::delete_to_end:
            e.text.erase(static_cast<std::size_t>(e.pos));
            rewrite(e, e.pos, len - e.pos);
            return;
        case Action::clear:
            e.text.clear();
            e.pos = 0;
            rewrite(e, 0, len);
            return;
        case Action::toggle_insert: e.insert_mode = !e.insert_mode; return;
        case Action::beep: beep(e); return;
        case Action::put:
        case Action::enter:
        case Action::brk:
        case Action::nothing:
        case Action::nothing_ends_insert: return;
    }
}

View choose_view() {
    const HostIo& io = host_io();
    if (console().destination == Destination::terminal) return View::screen;
    return io.stdin_console ? View::echo : View::none;
}

void show_cursor_shape(const LineEdit& e) {
    Console& c = console();
    c.cursor_shape = e.insert_mode ? CursorShape::block : CursorShape::underline;
}

// Leaves the editor: the cursor behind the last character, hidden.
void finish(LineEdit& e) {
    OutputBatch batch;
    move_to(e, static_cast<int>(e.text.size()));
    console().cursor_shown = false;
}

}  // namespace

std::string edit_line() {
    Console& c = console();
    LineEdit e;
    e.view = choose_view();
    if (e.view == View::screen) {
        OutputBatch batch;
        if (c.col >= pending_wrap_column) new_line();
        e.start = (c.row - 1) * screen_columns + (c.col - 1);
        c.cursor_shown = true;
        show_cursor_shape(e);
    } else if (e.view == View::echo) {
        echo_begin(c.stream_col);
    }
    const bool keys_from_terminal = host_io().stdin_console;

    for (;;) {
        const std::optional<Key> key = read_key();
        if (!key) {
            put_collected(e);
            finish(e);
            raise_error(error_input_past_end);
        }
        const Translation t = translate(*key);
        if (t.action == Action::put) {
            e.collected.push_back(static_cast<char>(key->code));
            const bool more_waiting = keys_from_terminal && key_waiting();
            if (e.collected.size() >= group_limit || (keys_from_terminal && !more_waiting)) put_collected(e);
            continue;
        }
        put_collected(e);
        OutputBatch batch;
        if (t.ends_insert) e.insert_mode = false;
        if (t.action == Action::enter) {
            finish(e);
            if (e.view == View::echo) echo_answer_entered();
            break;
        }
        if (t.action == Action::brk) {
            finish(e);
            if (e.view == View::echo) echo_answer_dropped();
            throw BreakKey{};
        }
        act(e, t.action);
        show_cursor_shape(e);
    }

    // A redirected output gets the answer once, when it is complete.
    if (c.destination == Destination::stream) {
        put_text(e.text);
    }
    return e.text;
}

}  // namespace lpda
