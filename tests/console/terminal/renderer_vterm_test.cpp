// The terminal rendering against a real terminal emulator: whatever the
// console operations do to the screen cells, the control sequences the
// renderer sends must make the emulator show the same characters in the same
// colours, on terminals of 80x25, larger and smaller, and the end of a run
// must leave the terminal usable.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console/run/console_session.h"
#include "console/screen/cp437.h"
#include "console/screen/print.h"
#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/output.h"
#include "support/vterm_screen.h"

namespace lpda {
namespace {

// An in-process console rendering into `out` for a terminal of the given
// size; the emulator is fed with what the renderer wrote so far on every
// check.
// With `bce` false the emulator shows what a terminal without background
// colour erase would show.
struct Rendered {
    std::string out;
    std::size_t fed = 0;
    VtermScreen screen;
    int rows;
    int cols;
    bool bce;

    Rendered(int r, int c, bool background_colour_erase = true)
        : screen(create_vterm_screen(r, c)), rows(r), cols(c), bce(background_colour_erase) {
        start_in_memory_console({.input = "",
                                 .output = &out,
                                 .stdout_console = true,
                                 .rows = rows,
                                 .cols = cols,
                                 .background_colour_erase = bce});
    }
    ~Rendered() { stop_console(); }

    VtermScreen& shown() {
        if (!bce) {
            screen = create_vterm_screen(rows, cols);
            feed(screen, without_background_colour_erase(out));
            return screen;
        }
        feed(screen, std::string_view(out).substr(fed));
        fed = out.size();
        return screen;
    }
};

// Screen row `row`, `cols` columns from `left`, as the emulator must show it.
std::string model_row(int row, int cols = screen_columns, int left = 1) {
    std::string text;
    for (int col = left; col < left + cols; ++col) text += cp437_utf8(console().cells[row - 1][col - 1].ch);
    return text;
}

// Terminal row `row`, columns from..to.
std::string shown_cells(const VtermScreen& v, int row, int from, int to) {
    std::string text;
    for (int col = from; col <= to; ++col) text += cell_text(v, row, col);
    return text;
}

// The cells whose colours differ, "" when all agree.
std::string colour_faults(const VtermScreen& v, int trow, int srow, int cols, int left = 1) {
    std::string faults;
    for (int col = 1; col <= cols; ++col) {
        const Cell& cell = console().cells[srow - 1][col + left - 2];
        const CellColours want = model_colours(cell.fg, cell.bg);
        const CellColours got = cell_colours(v, trow, col);
        if (got == want) continue;
        std::ostringstream line;
        line << " col " << col << ": " << got << " want " << want;
        faults += line.str();
    }
    return faults;
}

// Terminal rows 1..rows show screen rows top..top+rows-1, and terminal
// columns 1..cols the screen columns from `left`.
void expect_model_shown(const VtermScreen& v, int top, int rows, int cols, int left = 1) {
    for (int r = 1; r <= rows; ++r) {
        const int srow = top + r - 1;
        EXPECT_EQ(shown_cells(v, r, 1, cols), model_row(srow, cols, left)) << "terminal row " << r;
        EXPECT_EQ(colour_faults(v, r, srow, cols, left), "") << "terminal row " << r;
    }
}

// What is shown of the screen on a terminal at least 80x25, and blanks
// around it.
void expect_screen_shown(const VtermScreen& v) {
    const ScreenSize size = screen_size(v);
    expect_model_shown(v, 1, screen_rows, screen_columns);
    for (int r = 1; r <= size.rows; ++r) {
        const int from = r <= screen_rows ? screen_columns + 1 : 1;
        EXPECT_EQ(shown_cells(v, r, from, size.cols), std::string(size.cols - from + 1, ' ')) << "terminal row " << r;
    }
}

// A long run of console output: colours of every kind, the program's own
// wrap after column 80, the glyphs of every byte that is not printable ASCII,
// and scrolling past row 24 again and again with blanks in changing colours.
void expect_long_output_shown(Rendered& t) {
    clear_screen();
    set_text_colour(14);
    print_text("Frequency:", Separator::next_zone);
    print_text("", Separator::next_zone);
    print_number(14, Separator::stay);
    print_text("to", Separator::stay);
    print_number(30, Separator::end_line);
    set_text_colour(7);
    print_text("light grey", Separator::next_zone);
    set_text_colour(20);  // red, blinking
    print_text("blinking red", Separator::next_zone);
    set_text_colour(31);
    print_text("blinking white", Separator::end_line);
    set_text_colour(9);
    console().bg = 1;
    print_text("light blue on blue", Separator::end_line);
    console().bg = 0;
    set_text_colour(14);
    // 80 characters and then more: the rest goes on in column 1 below.
    put_text(std::string(79, '=') + "|" + "wrapped");
    new_line();
    for (int b = 0; b < 256; ++b) {
        if (b < 32 || b >= 127) put_char(static_cast<unsigned char>(b));
    }
    new_line();
    // Row 25 is outside the text window; only a clear reaches it, so it is
    // written directly here (and touched, as the screen model would) and
    // must not move when the window scrolls.
    for (int col = 1; col <= 20; ++col)
        console().cells[24][col - 1] = Cell{static_cast<unsigned char>('A' + col - 1), 12, 0};
    touch_cells(25, 1, 20);
    flush_output();
    expect_screen_shown(t.shown());
    EXPECT_EQ(row_text(t.screen, 25).substr(0, 20), "ABCDEFGHIJKLMNOPQRST");

    // Many scrolls. The colours change just before each new line, so the
    // blank row it brings in differs from the text last written.
    for (int line = 1; line <= 60; ++line) {
        print_text("line " + std::to_string(line), Separator::stay);
        if (line % 7 == 0) print_text(std::string(75, '-'), Separator::stay);  // fit rule: own row
        console().bg = line % 8;
        set_text_colour(line % 32);
        new_line();
        if (line % 20 == 0) expect_screen_shown(t.shown());
    }
    console().bg = 0;
    set_text_colour(14);
    put_text("last");
    flush_output();
    expect_screen_shown(t.shown());
    EXPECT_EQ(row_text(t.screen, 25).substr(0, 20), "ABCDEFGHIJKLMNOPQRST");
}

TEST(RendererOnEmulator, an_80_by_25_terminal_shows_every_cell_in_its_colours) {
    Rendered t(25, 80);
    expect_long_output_shown(t);
}

TEST(RendererOnEmulator, a_terminal_without_background_colour_erase_shows_every_blank_in_its_colours) {
    for (const int rows : {25, 30}) {
        SCOPED_TRACE(rows);
        Rendered t(rows, rows == 30 ? 100 : 80, false);
        expect_long_output_shown(t);
    }
}

TEST(RendererOnEmulator, a_larger_terminal_shows_the_screen_in_its_top_left_corner) {
    Rendered t(30, 100);
    expect_long_output_shown(t);
}

TEST(RendererOnEmulator, a_24_row_terminal_scrolls_itself_and_draws_only_the_new_row) {
    // Row 25 is not shown, so the terminal's scroll of its whole screen is the
    // text window's scroll: one line feed and the new row's characters.
    Rendered t(24, 80);
    clear_screen();
    set_text_colour(14);
    for (int line = 1; line <= 24; ++line) print_text("line " + std::to_string(line), Separator::end_line);
    expect_model_shown(t.shown(), 1, 24, 80);
    const std::size_t before = t.out.size();
    print_text("line 25", Separator::end_line);
    const std::string scroll = t.out.substr(before);
    EXPECT_LE(scroll.size(), 20u) << "bytes for one scroll";
    EXPECT_EQ(scroll.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(scroll.find("\x1b[1;24r"), std::string::npos);
    expect_model_shown(t.shown(), 1, 24, 80);
    EXPECT_EQ(row_text(t.screen, 23).substr(0, 7), "line 25");
    for (int line = 26; line <= 60; ++line) {
        console().bg = line % 8;
        print_text("line " + std::to_string(line), Separator::end_line);
    }
    expect_model_shown(t.shown(), 1, 24, 80);
}

TEST(RendererOnEmulator, clearing_blanks_every_row_in_the_current_colours) {
    Rendered t(25, 80);
    print_text("before", Separator::end_line);
    for (int col = 1; col <= 10; ++col) console().cells[24][col - 1] = Cell{'x', 14, 0};
    touch_cells(25, 1, 10);
    flush_output();
    console().bg = 4;
    set_text_colour(14);
    clear_screen();
    print_text("after", Separator::stay);
    expect_screen_shown(t.shown());
    EXPECT_EQ(cell_colours(t.screen, 25, 80).bg, 4);
}

TEST(RendererOnEmulator, cells_changed_a_few_columns_apart_keep_the_colours_of_those_between) {
    Rendered t(25, 80);
    clear_screen();
    ScreenRow& row = console().cells[2];
    for (int col = 1; col <= 12; ++col)
        row[col - 1] = Cell{static_cast<unsigned char>('a' + col - 1), static_cast<std::uint8_t>(col),
                            static_cast<std::uint8_t>(col % 8)};
    touch_cells(3, 1, 12);
    flush_output();
    expect_screen_shown(t.shown());
    // Changed cells with two and three unchanged ones between them.
    row[0].ch = 'X';
    row[3].ch = 'Y';
    row[7] = Cell{'Z', 20, 0};
    touch_cells(3, 1, 8);
    flush_output();
    expect_screen_shown(t.shown());
}

TEST(RendererOnEmulator, the_cell_after_a_glyph_outside_ascii_is_placed_explicitly) {
    // A terminal may draw such a glyph two columns wide; the cells after it
    // keep their columns only when the renderer places the cursor again.
    Rendered t(25, 80);
    clear_screen();
    put_text(
        "a\x82"
        "bc");  // the 130 of e acute
    flush_output();
    const std::string e_acute = cp437_utf8(130).data();
    const std::size_t glyph = t.out.rfind(e_acute);
    ASSERT_NE(glyph, std::string::npos);
    EXPECT_EQ(t.out.substr(glyph + e_acute.size(), 6), "\x1b[1;3H");
    expect_screen_shown(t.shown());

    // The same for the few cells written again on the way to a changed one:
    // from column 1 to column 4 the renderer jumps over the glyph.
    console().cells[0][0].ch = 'A';
    console().cells[0][3].ch = 'C';
    touch_cells(1, 1, 4);
    flush_output();
    EXPECT_EQ(t.out.find(e_acute, glyph + 1), std::string::npos) << "the glyph is not written again";
    expect_screen_shown(t.shown());
}

TEST(RendererOnEmulator, a_smaller_terminal_shows_the_first_columns_of_rows_around_the_cursor) {
    Rendered t(20, 60);
    clear_screen();
    set_text_colour(14);
    for (int line = 1; line <= 5; ++line)
        print_text("row " + std::to_string(line) + std::string(70, '.') + "|", Separator::end_line);
    expect_model_shown(t.shown(), 1, 20, 60);

    // The cursor goes down to row 24: the window follows it.
    for (int line = 6; line <= 24; ++line) {
        set_text_colour(line % 16);
        print_text("row " + std::to_string(line) + std::string(70, '.') + "|", Separator::end_line);
    }
    ASSERT_EQ(console().row, 24);
    expect_model_shown(t.shown(), 5, 20, 60);
    for (int line = 25; line <= 40; ++line) print_text("row " + std::to_string(line), Separator::end_line);
    expect_model_shown(t.shown(), 5, 20, 60);

    // The editor's cursor stands on the cursor's row in the window.
    transport().cursor_shown = true;
    put_text("ab");
    EXPECT_EQ(cursor(t.shown()), (CursorPos{20, 3}));
    EXPECT_TRUE(cursor_visible(t.screen));

    // Back at the top after a clear.
    transport().cursor_shown = false;
    clear_screen();
    print_text("top", Separator::stay);
    expect_model_shown(t.shown(), 1, 20, 60);
}

TEST(RendererOnEmulator, a_repaint_clears_in_the_colours_most_blanks_have_as_the_rows_are_now) {
    // A terminal shorter than 24 rows is drawn again at every scroll, cleared
    // in the colours most blank cells have; then only the others are written.
    Rendered t(10, 40);
    const auto scroll_at_row_24 = [&] {
        const std::size_t before = t.out.size();
        new_line();
        return t.out.substr(before);
    };
    console().bg = 1;
    clear_screen();
    for (int line = 1; line < text_window_rows; ++line) new_line();
    const std::string on_blue = scroll_at_row_24();
    EXPECT_NE(on_blue.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(on_blue.find(' '), std::string::npos) << "every blank is blue: none is written";

    // Every row of the text window written again with red blanks: the next
    // repaint clears in red, and writes no blank either.
    console().bg = 4;
    console().row = 1;
    console().col = 1;
    for (int row = 1; row <= text_window_rows; ++row) put_text(std::string(screen_columns, ' '));
    const std::string on_red = scroll_at_row_24();
    EXPECT_NE(on_red.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(on_red.find(' '), std::string::npos) << "the clear is red: no blank is written";
    expect_model_shown(t.shown(), 15, 10, 40);
}

TEST(RendererOnEmulator, a_narrower_terminal_follows_the_cursor_column_by_half_its_width) {
    Rendered t(20, 60);
    clear_screen();
    set_text_colour(14);
    print_text("Calculate: <X>msn line", Separator::stay);
    print_tab(77);
    print_text("", Separator::stay);
    transport().cursor_shown = true;
    put_text("xt");
    // The cursor in column 79: the window shows columns 21 to 80 (79 less
    // half the width, as far right as the screen goes).
    expect_model_shown(t.shown(), 1, 20, 60, 21);
    EXPECT_EQ(cursor(t.screen), (CursorPos{1, 59}));
    EXPECT_EQ(shown_cells(t.screen, 1, 57, 58), "xt");

    // On into the next row: back to the left edge.
    put_text("abcd");
    expect_model_shown(t.shown(), 1, 20, 60, 1);
    EXPECT_EQ(cursor(t.screen), (CursorPos{2, 3}));

    // Typing along the row moves the window only when the cursor leaves it.
    put_text(std::string(57, '.'));
    EXPECT_EQ(cursor(t.shown()), (CursorPos{2, 60}));
    put_text(".");
    expect_model_shown(t.shown(), 1, 20, 60, 21);
    EXPECT_EQ(cursor(t.screen), (CursorPos{2, 41}));

    // The end leaves the cursor on the column where it is shown.
    transport().cursor_shown = false;
    stop_console();
    EXPECT_EQ(cursor(t.shown()), (CursorPos{2, 41}));
}

TEST(RendererOnEmulator, the_cursor_shows_only_while_the_editor_waits_in_its_two_shapes) {
    Rendered t(25, 80);
    clear_screen();
    print_text("prompt", Separator::stay);
    EXPECT_FALSE(cursor_visible(t.shown()));

    transport().cursor_shown = true;
    console().cursor_shape = CursorShape::underline;
    flush_output();
    EXPECT_TRUE(cursor_visible(t.shown()));
    EXPECT_EQ(cursor_shape(t.screen), VtermCursorShape::underline);
    EXPECT_EQ(cursor(t.screen), (CursorPos{1, 7}));

    console().cursor_shape = CursorShape::block;
    flush_output();
    EXPECT_EQ(cursor_shape(t.shown()), VtermCursorShape::block);

    // Pending wrap: shown in column 80.
    put_text(std::string(74, 'x'));
    EXPECT_EQ(console().col, 81);
    EXPECT_EQ(cursor(t.shown()), (CursorPos{1, 80}));

    transport().cursor_shown = false;
    flush_output();
    EXPECT_FALSE(cursor_visible(t.shown()));
}

TEST(RendererOnEmulator, the_end_leaves_default_colours_a_visible_cursor_and_no_scroll_region) {
    Rendered t(25, 80);
    clear_screen();
    set_text_colour(30);
    transport().cursor_shown = true;
    console().cursor_shape = CursorShape::underline;
    print_text("top row", Separator::end_line);
    for (int line = 2; line <= 30; ++line) print_text("line " + std::to_string(line), Separator::end_line);
    print_text("abc", Separator::stay);
    EXPECT_EQ(cursor_shape(t.shown()), VtermCursorShape::underline);
    transport().cursor_shown = false;
    flush_output();
    stop_console();
    VtermScreen& v = t.shown();
    EXPECT_TRUE(cursor_visible(v));
    EXPECT_EQ(cursor_shape(v), VtermCursorShape::block);  // the terminal's default
    EXPECT_EQ(cursor(v), (CursorPos{24, 4}));
    EXPECT_EQ(row_text(v, 24).substr(0, 3), "abc");

    // Later output takes the terminal's own colours, and a line feed at the
    // bottom scrolls the whole screen, row 25 included.
    feed(v, "Z");
    EXPECT_EQ(cell_colours(v, 24, 4), (CellColours{}));
    const std::string row2 = row_text(v, 2);
    feed(v, "\x1b[25;1Hbottom\n");
    EXPECT_EQ(row_text(v, 1), row2);
    EXPECT_EQ(row_text(v, 24).substr(0, 6), "bottom");
    EXPECT_EQ(row_text(v, 23).substr(0, 4), "abcZ");
}

}  // namespace
}  // namespace lpda
