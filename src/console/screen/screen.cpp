// The character, new-line, clearing and colour rules of the console screen.
#include "console/screen/screen.h"

#include <algorithm>

#include "console/errors/run_error.h"
#include "console/screen/output_batch.h"
#include "console/screen/transport.h"

namespace lpda {

// Applies characters, new lines, clears and colour changes to the console record, and leaves in
// the transport what has to be sent on. Output takes one of two paths: a stream collects bytes and
// counts stream_col, while a terminal gets cells, touched columns and, for a scroll or a clear, an
// event. put_char and put_blanks go through put_text, so wrapping is decided there alone.
int cursor_column() {
    const Console& c = console();
    return c.destination == Destination::terminal ? c.col : c.stream_col;
}

namespace {

Cell blank_cell(const Console& c) {
    return Cell{' ', static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)};
}

// Rows 1..24 move up one row; row 24 becomes blank in the current colours;
// row 25 stays.
void scroll_text_window(Console& c) {
    c.cells.scroll_text_window();
    c.cells[text_window_rows - 1].fill(blank_cell(c));
    // The touched spans must shift together with the cells, or they would point the renderer at
    // the wrong rows.
    scroll_touched();
    transport().events.push_back(
        {ScreenEvent::Kind::scroll, static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)});
}

void terminal_new_line(Console& c) {
    c.col = 1;
    // From row 23 the cursor goes to row 24; from row 24 the window scrolls and the cursor stays
    // on 24, so a new line never enters row 25.
    if (c.row >= text_window_rows) {
        scroll_text_window(c);
        c.row = text_window_rows;
    } else {
        ++c.row;
    }
}

}  // namespace

void put_char(unsigned char ch) {
    const char c = static_cast<char>(ch);
    put_text(std::string_view(&c, 1));
}

// The characters that fit before the pending wrap go into the row at once.
void put_text(std::string_view text) {
    PrintOperation operation;
    Console& c = console();
    transport().characters_put += text.size();
    if (c.destination == Destination::stream) {
        transport().stream_bytes.append(text);
        // A stream has no wrap: 100 characters from column 1 leave stream_col at 101, until
        // new_line sets it back to 1.
        c.stream_col += static_cast<int>(text.size());
        return;
    }
    while (!text.empty()) {
        if (c.col >= pending_wrap_column) terminal_new_line(c);
        // With col 79 and five characters, two fit and col becomes 81; the next turn wraps, writes
        // three and leaves col 4. The wrap above ensures that at least one fits, so the loop ends.
        const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(pending_wrap_column - c.col));
        Cell cell = blank_cell(c);
        Cell* to = &c.cells[c.row - 1][c.col - 1];
        for (std::size_t i = 0; i < fits; ++i) {
            cell.ch = static_cast<unsigned char>(text[i]);
            to[i] = cell;
        }
        const int first = c.col;
        c.col += static_cast<int>(fits);
        touch_cells(c.row, first, c.col - 1);
        text.remove_prefix(fits);
    }
}

// A count of zero or less writes nothing. Splitting a long count is harmless because put_text
// carries the cursor from part to part.
void put_blanks(int count) {
    static constexpr std::string_view blanks{
        "                                                                                "};
    while (count > 0) {
        const int part = std::min(count, static_cast<int>(blanks.size()));
        put_text(blanks.substr(0, static_cast<std::size_t>(part)));
        count -= part;
    }
}

void new_line() {
    PrintOperation operation;
    Console& c = console();
    if (c.destination == Destination::stream) {
        transport().stream_bytes += "\r\n";
        c.stream_col = 1;
        return;
    }
    terminal_new_line(c);
}

void clear_screen() {
    PrintOperation operation;
    Console& c = console();
    // On a stream a clear sends nothing and stream_col keeps its value.
    if (c.destination == Destination::stream) return;
    c.cells.fill(blank_cell(c));
    touch_rows(1, screen_rows);
    c.row = 1;
    c.col = 1;
    transport().events.push_back(
        {ScreenEvent::Kind::clear, static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)});
}

void set_text_colour(int foreground) {
    if (foreground < 0 || foreground > 31) raise_error(error_illegal_function_call);
    // Cells carry their own colours, so those already written keep theirs.
    console().fg = foreground;
}

}  // namespace lpda
