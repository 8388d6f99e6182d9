// The screen view of the answer (cells, cursor, wrap and scroll) and the
// hand-over to the stream view.
#include "console/input/edit_view.h"

#include <algorithm>

#include "console/input/stream_answer_view.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/host.h"

namespace lpda {

namespace {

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

// One character of the text on the screen; a character written from the
// pending-wrap column of row 24 scrolls the text window, and the text's start
// with it.
void put_text_char(LineEdit& e, unsigned char ch) {
    const Console& c = console();
    if (c.col >= pending_wrap_column && c.row >= text_window_rows) e.start -= screen_columns;
    put_char(ch);
}

}  // namespace

void open_view(LineEdit& e) {
    Console& c = console();
    if (c.destination == Destination::terminal) e.view = AnswerView::screen;
    else e.view = keys_from_terminal(host_streams()) ? AnswerView::stream_terminal : AnswerView::none;
    if (e.view == AnswerView::screen) {
        SingleUpdate batch;
        if (c.col >= pending_wrap_column) new_line();
        e.start = (c.row - 1) * screen_columns + (c.col - 1);
        transport().cursor_shown = true;
        show_insert_mode(e);
    } else if (e.view == AnswerView::stream_terminal) {
        echo_begin(c.stream_col);
    }
}

void show_text_from(LineEdit& e, int from, int blanks) {
    if (e.view == AnswerView::stream_terminal) {
        echo_line(e.text, e.pos);
        return;
    }
    if (e.view != AnswerView::screen) return;
    place_cursor(e, from);
    for (std::size_t i = static_cast<std::size_t>(from); i < e.text.size(); ++i)
        put_text_char(e, static_cast<unsigned char>(e.text[i]));
    for (int i = 0; i < blanks; ++i) put_text_char(e, ' ');
    place_cursor(e, e.pos);
}

void show_position(LineEdit& e) {
    if (e.view == AnswerView::stream_terminal) echo_line(e.text, e.pos);
    else if (e.view == AnswerView::screen) place_cursor(e, e.pos);
}

void sound_bell(const LineEdit& e) {
    if (e.view == AnswerView::screen) ++transport().pending_bells;
    else if (e.view == AnswerView::stream_terminal) echo_bell();
}

void show_insert_mode(const LineEdit& e) {
    console().cursor_shape = e.insert_mode ? CursorShape::block : CursorShape::underline;
}

void close_view(LineEdit& e) {
    SingleUpdate batch;
    e.pos = static_cast<int>(e.text.size());
    show_position(e);
    transport().cursor_shown = false;
}

void view_answer_entered(const LineEdit& e) {
    if (e.view == AnswerView::stream_terminal) echo_answer_entered();
}

void view_answer_dropped(const LineEdit& e) {
    if (e.view == AnswerView::stream_terminal) echo_answer_dropped();
}

}  // namespace lpda
