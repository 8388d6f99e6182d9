// Tests of the screen model and the print statements: print zones, the fit
// rule, tabs, the pending-wrap column, scrolling of the text window,
// clearing and colours, and the same statements written to a stream.
#include "console/console.h"
#include "support/fault_of.h"
#include "support/screen_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace lpda {
namespace {

// An in-process console: on a terminal the cells hold the screen; on a
// stream `output` receives the bytes. Stopped at the end of the test.
struct ScreenRun {
    // The console is given the address of this string and writes into it, so it has to outlive the
    // console. The destructor body runs before members are destroyed, so `stop_console` still
    // finds it alive.
    std::string output;
    explicit ScreenRun(bool terminal) { start_in_memory_console(InMemoryConsole{"", &output, false, terminal}); }
    ~ScreenRun() { stop_console(); }
    // A copy would hold its own `output` while the console kept writing to the first one, and both
    // destructors would stop the console.
    ScreenRun(const ScreenRun&) = delete;
    ScreenRun& operator=(const ScreenRun&) = delete;
};

// Cells of a row not in the given colours.
int cells_not_in(int row, int fg, int bg) {
    // `row` counts from 1 as on the screen, while `cells` is indexed from 0. A cell that differs
    // in both colours still counts once.
    int n = 0;
    for (const Cell& cell : console().cells[static_cast<std::size_t>(row - 1)]) {
        if (cell.fg != fg || cell.bg != bg) ++n;
    }
    return n;
}

// Brings the cursor (or the stream column) to `column` of the current line
// with x's, then forgets the stream bytes written so far.
void move_to_column(ScreenRun& session, int column) {
    // Relies on the cursor standing in column 1, since it writes `column - 1` characters. For
    // column 81 that is 80 x's, which on a terminal fill the row and leave the wrap pending.
    for (int c = 1; c < column; ++c) put_char('x');
    session.output.clear();
}

// The name ends before column 11, and the separator moves on to column 15. The empty item then
// skips one whole zone to column 29, where the numbers begin, each with a blank on both sides.
void print_frequency_line() {
    print_text("Frequency:", Separator::next_zone);
    print_text("", Separator::next_zone);
    print_number(14, Separator::stay);
    print_text("to", Separator::stay);
    print_number(30, Separator::end_line);
}

TEST(PrintZones, frequency_line_on_the_screen_and_on_a_stream) {
    // The 18 blanks are 4 from column 11 to 15 and 14 more for the skipped zone. The next blank is
    // the leading one of the number 14.
    const std::string line = "Frequency:" + std::string(18, ' ') + " 14 to 30 ";
    {
        // Each run has its own block, so the first console is stopped before the second one
        // starts.
        ScreenRun session(true);
        print_frequency_line();
        EXPECT_EQ(screen_row(1), padded(line));
        EXPECT_EQ(console().row, 2);
        EXPECT_EQ(console().col, 1);
    }
    {
        ScreenRun session(false);
        print_frequency_line();
        EXPECT_EQ(session.output, line + "\r\n");
        EXPECT_EQ(console().stream_col, 1);
    }
}

TEST(PrintZones, next_zone_goes_to_the_next_zone_start_or_to_a_new_line_from_column_57_on) {
    struct Case {
        int from;
        int to;  // 0: a new line, no blanks
    };
    // Zones start at columns 1, 15, 29, 43 and 57. A cursor already on a zone start moves a full
    // zone on, as 15 to 29 shows, while 14 and 28 move by a single column.
    std::vector<Case> cases = {{1, 15}, {2, 15}, {14, 15}, {15, 29}, {28, 29}, {29, 43}, {43, 57}, {56, 57}};
    // The range ends at 81 to include the pending column, where the separator must still go down
    // one row and not two.
    for (int from = 57; from <= 81; ++from) cases.push_back({from, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from column " << c.from);
        {
            ScreenRun session(true);
            move_to_column(session, c.from);
            print_text("", Separator::next_zone);
            EXPECT_EQ(console().row, c.to == 0 ? 2 : 1);
            EXPECT_EQ(console().col, c.to == 0 ? 1 : c.to);
            EXPECT_EQ(screen_row(2), padded(""));
        }
        {
            ScreenRun session(false);
            move_to_column(session, c.from);
            print_text("", Separator::next_zone);
            // From column 14 to 15 this expects one blank, from column 1 fourteen. A new line is
            // the bare CR LF with no blanks around it.
            EXPECT_EQ(session.output, c.to == 0 ? "\r\n" : std::string(static_cast<std::size_t>(c.to - c.from), ' '));
        }
    }
}

TEST(FitRule, an_item_that_would_end_beyond_column_80_starts_a_new_line) {
    struct Case {
        int from;
        std::string text;
        int row;  // where the item lands
        int column;
        int after;  // the cursor column after it
    };
    // An item fits when its start column plus its length minus 1 is at most 80. Seven characters
    // from column 74 end in 80, from column 75 in 81. In the last case 80 characters from column 2
    // would end in 81, so they move down whole and fill row 2.
    const std::vector<Case> cases = {
        {74, " 12345 ", 1, 74, 81},  // ends exactly in column 80: pending wrap
        {75, " 12345 ", 2, 1, 8},    // its trailing blank would stand in column 81
        {81, "a", 2, 1, 2},          // from the pending column: one row down only
        {1, std::string(80, 'y'), 1, 1, 81},
        {2, std::string(79, 'y'), 1, 2, 81},
        {2, std::string(80, 'y'), 2, 1, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from column " << c.from << ", " << c.text.size() << " characters");
        ScreenRun session(true);
        move_to_column(session, c.from);
        // This text stands for the number 12345, whose sign blank and trailing blank come from
        // `print_number`. They count for the fit, making five digits seven characters.
        if (c.text == " 12345 ") {
            print_number(12345, Separator::stay);
        } else {
            print_text(c.text, Separator::stay);
        }
        EXPECT_EQ(console().row, c.row);
        EXPECT_EQ(console().col, c.after);
        EXPECT_EQ(screen_row(c.row).substr(static_cast<std::size_t>(c.column - 1), c.text.size()), c.text);
        // Row 1 must hold just the x's, which shows that the item moved as a whole and was not
        // split at the edge.
        if (c.row == 2) {
            EXPECT_EQ(screen_row(1), padded(std::string(static_cast<std::size_t>(c.from - 1), 'x')));
        }
    }
}

TEST(FitRule, item_longer_than_a_line_wraps_at_column_80) {
    ScreenRun session(true);
    // The item starts in column 1, so a new line could not make it fit and none is made first. 80
    // characters fill row 1, and the other 5 leave the cursor in column 6.
    print_text(std::string(85, 'y'), Separator::stay);
    EXPECT_EQ(screen_row(1), std::string(80, 'y'));
    EXPECT_EQ(screen_row(2), padded("yyyyy"));
    EXPECT_EQ(console().col, 6);
}

TEST(PendingWrap, full_row_ended_gives_no_empty_row_and_the_stream_gets_cr_lf) {
    {
        ScreenRun session(true);
        // After 80 characters the cursor is in column 81, still on row 1. Ending the line uses up
        // that pending wrap, so "next" lands on row 2 and its own line end gives row 3.
        print_text(std::string(80, 'a'), Separator::end_line);
        print_text("next", Separator::end_line);
        EXPECT_EQ(screen_row(1), std::string(80, 'a'));
        EXPECT_EQ(screen_row(2), padded("next"));
        EXPECT_EQ(console().row, 3);
    }
    {
        ScreenRun session(false);
        print_text(std::string(80, 'a'), Separator::end_line);
        EXPECT_EQ(session.output, std::string(80, 'a') + "\r\n");
    }
}

TEST(PendingWrap, empty_text_with_stay_changes_nothing_even_at_column_81) {
    ScreenRun session(true);
    print_text(std::string(80, 'a'), Separator::stay);
    // The rest of the test means something only while the wrap is pending, so it stops here if
    // that is not so.
    ASSERT_EQ(console().col, 81);
    const ScreenRows before = console().cells;
    print_text("", Separator::stay);
    EXPECT_EQ(console().row, 1);
    EXPECT_EQ(console().col, 81);
    EXPECT_EQ(console().cells, before);
    put_char('b');  // the wrap is still pending
    EXPECT_EQ(screen_row(2), padded("b"));
    EXPECT_EQ(console().col, 2);
}

TEST(Tabs, tab_moves_with_blanks_or_to_the_column_on_the_next_line) {
    struct Case {
        int from;
        std::int16_t column;
        bool next_line;
        int to;
    };
    // A target left of the cursor goes to the next line, and an equal one does not move. Values
    // below 1 count as 1. Values above 80 are reduced by multiples of 80, with a remainder of 0
    // taken as 1: 32767 gives 47 and 160 gives 1, while 80 itself stays 80.
    const std::vector<Case> cases = {
        {41, 20, true, 20}, {12, 36, false, 36},  // "El.  Length" then tab 36
        {4, 5, false, 5},   {5, 5, false, 5},     // " 1 " and " 10 " then tab 5
        {1, 0, false, 1},   {1, -3, false, 1},     {5, 0, true, 1},      {5, -3, true, 1}, {1, 80, false, 80},
        {81, 80, true, 80}, {80, 80, false, 80},   {1, 81, false, 1},    {5, 81, true, 1}, {1, 160, false, 1},
        {5, 160, true, 1},  {3, 32767, false, 47}, {3, -32768, true, 1}, {81, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.column << " from column " << c.from);
        // On a new line the blanks start from column 1, so 81 to 80 takes 79 of them. On the same
        // line they start from the cursor, so 12 to 36 takes 24.
        const std::string blanks(static_cast<std::size_t>(c.to - (c.next_line ? 1 : c.from)), ' ');
        {
            ScreenRun session(true);
            move_to_column(session, c.from);
            print_tab(c.column);
            EXPECT_EQ(console().row, c.next_line ? 2 : 1);
            EXPECT_EQ(console().col, c.to);
        }
        {
            ScreenRun session(false);
            move_to_column(session, c.from);
            print_tab(c.column);
            EXPECT_EQ(session.output, (c.next_line ? "\r\n" : "") + blanks);
            EXPECT_EQ(console().stream_col, c.to);
        }
    }
}

TEST(Scrolling, new_line_on_row_24_scrolls_the_text_window_and_keeps_row_25) {
    ScreenRun session(true);
    // Row 25 is filled through the cells directly, because printing scrolls within rows 1 to 24
    // and does not reach it. The marks at both ends show whether a scroll touches the row.
    console().cells[24][0].ch = 'Z';
    console().cells[24][79].ch = 'z';
    const ScreenRow row25 = console().cells[24];
    // The last row is printed with `stay`, so the cursor rests on row 24 and nothing has scrolled
    // yet.
    for (int r = 1; r <= 24; ++r) {
        print_text("row " + std::to_string(r), r < 24 ? Separator::end_line : Separator::stay);
    }
    ASSERT_EQ(console().row, 24);
    // Changed only after the rows are written: the moved rows must keep colour 7, and the blank
    // row brought in must have 14.
    set_text_colour(14);
    print_text("", Separator::end_line);

    for (int r = 1; r <= 23; ++r) {
        EXPECT_EQ(screen_row(r), padded("row " + std::to_string(r + 1))) << "row " << r;
        EXPECT_EQ(cells_not_in(r, 7, 0), 0) << "row " << r;
    }
    EXPECT_EQ(screen_row(24), padded(""));
    EXPECT_EQ(cells_not_in(24, 14, 0), 0) << "the new row is blank in the current colours";
    EXPECT_EQ(console().cells[24], row25);
    EXPECT_EQ(console().row, 24);
    EXPECT_EQ(console().col, 1);

    // A character written from the pending column of row 24 scrolls once as well.
    print_text(std::string(80, 'w'), Separator::stay);
    // The 80 w's fill row 24 without scrolling. This character then resolves the wrap, moves them
    // to row 23 and starts the new row 24.
    put_char('v');
    EXPECT_EQ(screen_row(23), std::string(80, 'w'));
    EXPECT_EQ(screen_row(24), padded("v"));
    EXPECT_EQ(console().cells[24], row25);
}

TEST(Scrolling, rows_stay_in_order_through_many_scrolls) {
    ScreenRun session(true);
    console().cells[24][0].ch = 'Z';
    for (int line = 1; line <= 100; ++line) print_text("line " + std::to_string(line), Separator::end_line);
    // 100 lines from row 1: the last 23 stand on rows 1..23, row 24 is the new blank one.
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(screen_row(r), padded("line " + std::to_string(77 + r))) << "row " << r;
    EXPECT_EQ(screen_row(24), padded(""));
    EXPECT_EQ(screen_row(25), padded("Z"));
    // Clearing after many scrolls must bring back the plain order, with the next text on row 1 and
    // nothing left below it.
    clear_screen();
    print_text("top", Separator::stay);
    EXPECT_EQ(screen_row(1), padded("top"));
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(screen_row(r), padded("")) << "row " << r;
}

// A text written at once lands as its characters written one by one: the
// same cells, cursor and pending wrap, scrolls included, on both destinations.
TEST(PutText, writes_what_put_char_writes_character_by_character) {
    struct Case {
        int row;
        int column;
        std::size_t length;
    };
    // The lengths cover an empty text, texts that end exactly in column 80 and texts that scroll.
    // From row 24, column 70, 11 of the 30 characters fit before one scroll; 400 characters from
    // column 1 fill five rows with four scrolls and end with the wrap pending.
    const Case cases[] = {{1, 1, 0}, {1, 1, 80}, {1, 75, 6}, {1, 75, 200}, {3, 80, 1}, {24, 70, 30}, {24, 1, 400}};
    for (const bool terminal : {true, false}) {
        for (const Case& c : cases) {
            std::string text;
            for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
            // Each call runs on a fresh console and returns copies of its state, since the console
            // is stopped when the lambda ends.
            const auto run = [&](bool at_once) {
                ScreenRun session(terminal);
                for (int r = 1; r < c.row; ++r) new_line();
                for (int col = 1; col < c.column; ++col) put_char('.');
                // Gives colour 4, 6 or 3 for rows 1, 3 and 24. None is the starting 7, so the
                // text's cells differ in colour from the dots before it.
                set_text_colour(3 + c.row % 8);
                if (at_once) {
                    put_text(text);
                } else {
                    for (char ch : text) put_char(static_cast<unsigned char>(ch));
                }
                // The terminal's bytes differ: one update against one a character.
                return std::tuple{console().cells, console().row, console().col, console().stream_col,
                                  terminal ? std::string() : session.output};
            };
            EXPECT_TRUE(run(true) == run(false)) << (terminal ? "terminal" : "stream") << ", row " << c.row
                                                 << ", column " << c.column << ", " << c.length << " characters";
        }
    }
}

TEST(Colours, clear_screen_then_yellow_leaves_a_blank_screen_and_prints_yellow_on_black) {
    ScreenRun session(true);
    print_text(std::string(80, 'a'), Separator::stay);  // pending wrap, which clearing ends
    // Clearing covers row 25 as well, unlike scrolling, so this mark has to vanish.
    console().cells[24][3].ch = 'Z';
    clear_screen();
    set_text_colour(14);
    for (int r = 1; r <= screen_rows; ++r) {
        EXPECT_EQ(screen_row(r), padded("")) << "row " << r;
        EXPECT_EQ(cells_not_in(r, 7, 0), 0) << "the clearing used the colours of its time, row " << r;
    }
    EXPECT_EQ(console().row, 1);
    EXPECT_EQ(console().col, 1);
    print_text("LOG", Separator::end_line);
    EXPECT_EQ(screen_row(1), padded("LOG"));
    // 80 cells less the 3 letters. Ending the line does not recolour the rest of the row.
    EXPECT_EQ(cells_not_in(1, 14, 0), 77);  // the three letters are yellow, the rest as cleared

    clear_screen();
    for (int r = 1; r <= screen_rows; ++r) EXPECT_EQ(cells_not_in(r, 14, 0), 0) << "row " << r;
}

TEST(Colours, colour_outside_zero_to_31_is_an_illegal_function_call_and_changes_nothing) {
    ScreenRun session(true);
    for (int colour : {-1, 32, 255, -32768}) {
        SCOPED_TRACE(testing::Message() << "colour " << colour);
        // `fault_of` gives the code of the error raised by the call, and 0 when there is none, as
        // the accepted colours below show.
        EXPECT_EQ(fault_of([&] { set_text_colour(colour); }), error_illegal_function_call);
        EXPECT_EQ(console().fg, 7);
        EXPECT_EQ(console().bg, 0);
    }
    // Both ends of the range are accepted, and 31 is kept whole in `fg` without touching the
    // background.
    for (int colour : {0, 31, 14}) {
        EXPECT_EQ(fault_of([&] { set_text_colour(colour); }), 0);
        EXPECT_EQ(console().fg, colour);
    }
    EXPECT_EQ(console().bg, 0);
}

TEST(StreamOutput, clearing_and_colour_write_nothing_and_keep_the_column) {
    ScreenRun session(false);
    print_text("abc", Separator::stay);
    clear_screen();
    set_text_colour(14);
    EXPECT_EQ(session.output, "abc");
    EXPECT_EQ(console().stream_col, 4);
    // The column is still 4 after the clearing, so the zone takes 11 blanks to reach 15. Had
    // clearing reset it to 1, there would be 14.
    print_text("", Separator::next_zone);
    print_text("def", Separator::end_line);
    EXPECT_EQ(session.output, "abc" + std::string(11, ' ') + "def\r\n");
}

TEST(StreamOutput, no_wrap_at_column_80_but_the_fit_rule_counts_the_stream_column) {
    ScreenRun session(false);
    for (int i = 0; i < 85; ++i) put_char('x');
    EXPECT_EQ(console().stream_col, 86);
    EXPECT_EQ(session.output, std::string(85, 'x'));
    session.output.clear();
    // Three characters from column 86 would end beyond 80, so a line end goes out first and the
    // item leaves the column at 4.
    print_number(5, Separator::stay);
    EXPECT_EQ(session.output, "\r\n 5 ");
    EXPECT_EQ(console().stream_col, 4);
}

TEST(StreamOutput, each_print_operation_is_written_when_it_returns_even_inside_a_page) {
    ScreenRun session(false);
    // Stays open to the end of the test, so each check below sees bytes that were not held back
    // for the batch.
    SingleUpdate page;  // as the summary page opens one
    print_text("Frequency:", Separator::next_zone);
    EXPECT_EQ(session.output, "Frequency:    ");
    print_number(14, Separator::end_line);
    EXPECT_EQ(session.output, "Frequency:     14 \r\n");
    // The line end before it put the column back to 1, so this tab writes 4 blanks.
    print_tab(5);
    put_char('x');
    new_line();
    put_text("ab");
    EXPECT_EQ(session.output, "Frequency:     14 \r\n    x\r\nab");
}

TEST(TerminalOutput, a_page_is_drawn_when_its_batch_closes) {
    ScreenRun session(true);
    // Drops whatever starting the console wrote, so that the check inside the batch sees only what
    // printing sends.
    session.output.clear();
    {
        SingleUpdate page;
        print_text("Frequency:", Separator::end_line);
        EXPECT_EQ(session.output, "");
    }
    // Looks only for the text, as the terminal may get other bytes around it when the page is
    // drawn.
    EXPECT_NE(session.output.find("Frequency:"), std::string::npos);
}

}  // namespace
}  // namespace lpda
