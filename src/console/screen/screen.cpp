// The character, new-line, clearing and colour rules of the console screen.
#include "console/screen/screen.h"

#include "console/errors/run_error.h"
#include "console/screen/output_batch.h"
#include "console/screen/transport.h"

namespace lpda {

void reset_console(Destination destination) {
    // Copied from a record made once, not built anew cell by cell.
    static const Console pristine{};
    Console& c = console();
    c = pristine;
    c.destination = destination;
}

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
    // Row by row: each copy is then of rows apart (a move of the whole block
    // is a byte loop under the fuzz build's address sanitizer).
    for (int r = 0; r + 1 < text_window_rows; ++r) c.cells[r] = c.cells[r + 1];
    c.cells[text_window_rows - 1].fill(blank_cell(c));
    scroll_touched();
    transport().events.push_back(
        {ScreenEvent::Kind::scroll, static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)});
}

void terminal_new_line(Console& c) {
    c.col = 1;
    if (c.row >= text_window_rows) {
        scroll_text_window(c);
        c.row = text_window_rows;
    } else {
        ++c.row;
    }
}

}  // namespace

void put_char(unsigned char ch) {
    PrintOperation operation;
    Console& c = console();
    ++transport().characters_put;
    if (c.destination == Destination::stream) {
        transport().stream_bytes.push_back(static_cast<char>(ch));
        ++c.stream_col;
        return;
    }
    if (c.col >= pending_wrap_column) terminal_new_line(c);
    Cell& cell = c.cells[c.row - 1][c.col - 1];
    cell = blank_cell(c);
    cell.ch = ch;
    touch_cells(c.row, c.col, c.col);
    ++c.col;
}

void put_text(std::string_view text) {
    PrintOperation operation;
    for (char ch : text) put_char(static_cast<unsigned char>(ch));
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
    if (c.destination == Destination::stream) return;
    for (auto& r : c.cells) r.fill(blank_cell(c));
    touch_rows(1, screen_rows);
    c.row = 1;
    c.col = 1;
    transport().events.push_back(
        {ScreenEvent::Kind::clear, static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)});
}

void set_text_colour(int foreground) {
    if (foreground < 0 || foreground > 31) raise_error(error_illegal_function_call);
    console().fg = foreground;
}

}  // namespace lpda
