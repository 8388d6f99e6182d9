// Tests of the line editor: what each editing key does to the answer, the
// 255-character limit and the groups of typed characters, how the answer
// sits on the screen (wrap, scroll, the cursor's cell), redirected input,
// and the break key.
#include "console/input/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/errors/run_error.h"
#include "console/run/console_session.h"
#include "console/run/run_end.h"
#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "support/editor_model.h"
#include "support/in_memory_run.h"
#include "support/screen_rows.h"
#include "support/vterm_screen.h"

namespace lpda {
namespace {

// What a terminal keyboard sends for the keys.
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kIns = "\x1b[2~";
const std::string kDel = "\x1b[3~";
const std::string kPgUp = "\x1b[5~";
// In xterm's form the 5 behind the semicolon stands for a held Ctrl: kCtrlLeft is kLeft with "1;5"
// before its final letter.
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kCtrlEnd = "\x1b[1;5F";
const std::string kCtrlHome = "\x1b[1;5H";
const std::string kCtrlPgDn = "\x1b[6;5~";
// F1 comes with ESC O, while the other sequences here begin with ESC [, so the decoder meets both
// introducers.
const std::string kF1 = "\x1bOP";
const std::string kF12 = "\x1b[24~";
// A terminal's Backspace key sends 127. Code 8 is Ctrl-H, which has cases of its own, and in
// redirected input 127 is an ordinary character.
const std::string kBackspace = "\x7f";
// Also the first byte of the sequences above, so what follows it in a test decides how it is read;
// the case for Esc puts kIns behind it, which begins with another Esc.
const std::string kEsc = "\x1b";
// Enter is CR. LF is Ctrl-J, which leaves the text alone on a keyboard but ends the line in
// redirected input.
const std::string kEnter = "\r";
const std::string kCtrlC = "\x03";

// Gives an empty string for n of 0 or less.
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// The cells at which the terminal showed its cursor, each change once: the
// editor shows it only while it waits for a key.
std::vector<CursorPos> shown_cursor_cells(const std::string& bytes) {
    VtermScreen v = create_vterm_screen(screen_rows, screen_columns);
    std::vector<CursorPos> seen;
    bool started = false;  // the emulator shows its cursor until the program hides it
    // Feeding single bytes lets the emulator be asked after each one; fed in one piece, the output
    // would show only its final cursor.
    for (char b : bytes) {
        feed(v, std::string_view(&b, 1));
        started = started || !cursor_visible(v);
        // A cell is left out only when it repeats the one just before it. A cursor that goes away
        // and comes back is listed twice, which the tests of the pending wrap column count on.
        if (started && cursor_visible(v) && (seen.empty() || !(seen.back() == cursor(v)))) seen.push_back(cursor(v));
    }
    return seen;
}

// A test gives the keys to start(), may put a prompt or foreign cells on the screen, calls
// edit_line() and then looks at the answer, the screen and the bytes sent. edit() joins the two
// calls for tests that need nothing in between. Several edits in one test are independent runs:
// bells() is expected to count the last one alone.
class LineEditor : public ::testing::Test {
  protected:
    // GoogleTest calls it after a failed ASSERT too, so a test that stops halfway does not leave
    // its console to the next.
    void TearDown() override { stop_console(); }

    // The two flags choose between a terminal and a redirected stream for each side; input and
    // output both default to a terminal.
    void start(std::string input, bool stdin_console = true, bool stdout_console = true) {
        start_run(run_, std::move(input), stdin_console, stdout_console);
    }

    // Types `keys` on a terminal keyboard, the answer shown on a terminal.
    std::string edit(std::string keys) {
        start(std::move(keys));
        return edit_line();
    }

    // The exit status with which the editor ends the run.
    int status_of_ending() {
        // run_to_end gives a status in any case, so the flag is needed to tell an ended run from
        // an editor that came back. Coming back fails the test and gives -1, which no test here
        // expects.
        bool returned = false;
        const int status = run_to_end([&] {
            (void)edit_line();
            returned = true;
        });
        if (returned) ADD_FAILURE() << "edit_line returned";
        return returned ? -1 : status;
    }

    // Counts BEL bytes in the program's output. When that goes to a file the beep is sent to echo_
    // instead, and the test there asks the emulator.
    int bells() const { return static_cast<int>(std::count(out_.begin(), out_.end(), '\a')); }

    // out_ and echo_ refer to members of run_, so they show the current run after every start
    // without being fetched again.
    InMemoryRun run_;
    std::string& out_ = run_.output;
    std::string& echo_ = run_.echo;
};

// Insert mode switched on and a marker typed show where the edit position is.
const std::string kMarkPosition = kIns + "|" + kEnter;

// The keys must leave insert mode off, because kMarkPosition is typed behind them and its Ins is a
// toggle: with the mode already on, the marker would replace a character instead of standing
// between two. `bells` comes last so that the silent cases can leave it out.
struct KeyCase {
    const char* what;
    std::string keys;
    std::string want;  // the answer, '|' where the edit position was
    int bells = 0;
};

// Each row is a run of its own. In "Backspace in the middle", Left puts the edit position on the
// c, Backspace takes the b, and the marker lands between the rest: "a|c".
TEST_F(LineEditor, each_editing_key_changes_the_text_and_the_edit_position_as_its_action_says) {
    // Literals are split where a letter such as b follows a hex escape, because \x1a and b would
    // otherwise be read as one escape. The row with Ctrl-@ gives its length, 7, since the NUL
    // would end the string after "ab". Tab goes to the next multiple of 8, hence 5 blanks from
    // position 3 and 8 from position 8.
    const std::vector<KeyCase> cases = {
        {"typed characters", "abc", "abc|"},
        {"Backspace in the middle", "abc" + kLeft + kBackspace, "a|c"},
        {"Backspace at 0 deletes under the cursor", "abc" + kHome + kBackspace, "|bc"},
        {"Backspace on an empty text", kBackspace, "|"},
        {"Ctrl-H is Backspace", "abc\x08", "ab|"},
        {"Del under the cursor", "abc" + kHome + kRight + kDel, "a|c"},
        {"Del behind the end", "abc" + kDel, "abc|"},
        {"Tab at 3 puts 5 blanks", "abc\t", "abc     |"},
        {"Tab at 8 puts 8 blanks", "abcdefgh\t", "abcdefgh        |"},
        {"Tab at 0", "\t", "        |"},
        {"Left", "abc" + kLeft, "ab|c"},
        {"Left at 0", "a" + kHome + kLeft, "|a"},
        {"Ctrl-] is Left", "abc\x1d", "ab|c"},
        {"Right in the text", "abc" + kHome + kRight, "a|bc"},
        {"Right behind the end puts a blank", "ab" + kRight, "ab |"},
        {"Ctrl-\\ is Right", "ab\x1c", "ab |"},
        {"Home", "abc" + kHome, "|abc"},
        {"Ctrl-K is Home", "abc\x0b", "|abc"},
        {"End", "abc" + kHome + kEnd, "abc|"},
        {"Ctrl-N is End", "abc" + kHome + "\x0e", "abc|"},
        {"word left from the end", "ab  cd" + kCtrlLeft, "ab  |cd"},
        {"word left twice", "ab  cd" + kCtrlLeft + kCtrlLeft, "|ab  cd"},
        {"word left over punctuation", "x.y" + kCtrlLeft, "x.|y"},
        {"Ctrl-B is word left", "ab  cd\x02", "ab  |cd"},
        {"word right from 0", "ab  cd" + kHome + kCtrlRight, "ab  |cd"},
        {"word right twice", "ab  cd" + kHome + kCtrlRight + kCtrlRight, "ab  cd|"},
        {"Ctrl-F is word right", "ab  cd" + kHome + "\x06", "ab  |cd"},
        {"Ctrl-E deletes to the end", "abcdef" + kHome + kRight + kRight + "\x05", "ab|"},
        {"Ctrl-End deletes to the end", "abcdef" + kHome + kRight + kRight + kCtrlEnd, "ab|"},
        {"Esc clears", "abc" + kEsc, "|"},
        {"Ctrl-U clears", "abc\x15", "|"},
        {"Ctrl-J does nothing", "ab\n", "ab|"},
        {"Ctrl-T does nothing", "ab\x14", "ab|"},
        {"F1 does nothing", "ab" + kF1, "ab|"},
        {"F12 does nothing", "ab" + kF12, "ab|"},
        {"control codes put into the text",
         "a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"
         "b",
         "a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"
         "b|"},
        {"codes from 128 up", "\xe9\xff", "\xe9\xff|"},
        {"Up beeps", "ab" + kUp, "ab|", 1},
        {"Down beeps", "ab" + kDown, "ab|", 1},
        {"PgUp beeps", "ab" + kPgUp, "ab|", 1},
        {"Ctrl-Home beeps", "ab" + kCtrlHome, "ab|", 1},
        {"Ctrl-PgDn beeps", "ab" + kCtrlPgDn, "ab|", 1},
        {"Ctrl-@, Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_ beep", std::string("ab\0\x07\x0c\x1e\x1f", 7), "ab|", 5},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edit(c.keys + kMarkPosition), c.want);
        // The marker and Enter do not beep, so the count belongs to the case's own keys.
        EXPECT_EQ(bells(), c.bells);
    }
}

// The prompt takes three columns, so the answer's position 3 is the screen's seventh column. Stops
// counted from the screen's edge would give 2 blanks; the answer's own count gives 5.
TEST_F(LineEditor, tab_stops_count_from_the_first_character_of_the_answer) {
    start("abc\t" + kMarkPosition);
    put_text("Q: ");
    EXPECT_EQ(edit_line(), "abc     |");
}

// Ctrl-R, code 18, does the same as Ins. In the last line the second Ins turns the mode off again,
// so XY replaces ab and leaves "XYc".
TEST_F(LineEditor, ins_turns_on_insert_mode_and_typed_characters_move_the_rest_right) {
    EXPECT_EQ(edit("abc" + kHome + kIns + "XY" + kEnter), "XYabc");
    EXPECT_EQ(edit("abc" + kHome + "\x12" + "XY" + kEnter), "XYabc");
    EXPECT_EQ(edit("abc" + kHome + kIns + kIns + "XY" + kEnter), "XYc");
}

// The X typed after the key tells the mode: it pushes the rest to the right while insert mode is
// on and replaces a character when it is off. Backspace and Left both end in "aXcd" by different
// ways: Backspace removes the b and X is inserted before the c, whereas Left moves onto the b and
// X replaces it.
TEST_F(LineEditor, moves_and_deletions_to_the_end_end_insert_mode_while_backspace_del_and_tab_leave_it_on) {
    struct ModeCase {
        const char* what;
        std::string key;
        std::string want;  // after typing X in the mode the key left
    };
    // "abcd" with the edit position on the c and insert mode on.
    const std::string before = "abcd" + kHome + kRight + kRight + kIns;
    const std::vector<ModeCase> cases = {
        {"Backspace leaves it on", kBackspace, "aXcd"},
        {"Del leaves it on", kDel, "abXd"},
        {"Tab leaves it on", "\t", "ab      Xcd"},
        {"F1 leaves it on", kF1, "abXcd"},
        {"Ctrl-T leaves it on", "\x14", "abXcd"},
        {"a beeping key leaves it on", kUp, "abXcd"},
        {"Ins again ends it", kIns, "abXd"},
        {"Left ends it", kLeft, "aXcd"},
        {"Right ends it", kRight, "abcX"},
        {"Home ends it", kHome, "Xbcd"},
        {"word left ends it", kCtrlLeft, "Xbcd"},
        {"Ctrl-J ends it", "\n", "abXd"},
        {"Ctrl-E ends it",
         "\x05"
         "cd" +
             kLeft + kLeft,
         "abXd"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edit(before + c.key + "X" + kEnter), c.want);
    }
}

TEST_F(LineEditor, the_cursor_is_an_underline_in_overwrite_mode_and_a_block_in_insert_mode) {
    // The cursor shapes as the renderer sends them: 3 underline, 1 block.
    edit("a" + kIns + "b" + kIns + "c" + kEnter);
    const auto underline = out_.find("\x1b[3 q");
    ASSERT_NE(underline, std::string::npos);
    // Each search begins at the shape found before it, so underline, block and underline must come
    // in this order, one for the start and one for each Ins.
    const auto block = out_.find("\x1b[1 q", underline);
    ASSERT_NE(block, std::string::npos);
    EXPECT_NE(out_.find("\x1b[3 q", block), std::string::npos);
}

// Reaches for the 256th character in four ways: typing at the end, inserting at the front, Right
// behind the end, which puts a blank, and Tab. Each time the text must stay as it was and one beep
// must sound.
TEST_F(LineEditor, a_256th_character_is_refused_with_a_beep_in_both_modes) {
    const std::string full(255, 'a');
    // F1 does nothing but puts the collected characters in first.
    EXPECT_EQ(edit(full + kF1 + "x" + kEnter), full);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(edit(full + kHome + kIns + "x" + kEnter), full);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(edit(full + kRight + kEnter), full);
    EXPECT_EQ(bells(), 1);
    // Position 250 is 2 past a tab stop, so Tab wants 6 blanks and would reach 256. It is refused
    // whole; the 5 blanks that would fit are not put in.
    EXPECT_EQ(edit(std::string(250, 'a') + "\t" + kEnter), std::string(250, 'a'));
    EXPECT_EQ(bells(), 1);
}

// Overwriting does not lengthen the text, so a full answer can still be changed: three characters
// from position 252 end exactly at 255.
TEST_F(LineEditor, in_overwrite_mode_the_limit_counts_from_the_edit_position) {
    const std::string full(255, 'a');
    EXPECT_EQ(edit(full + kHome + "bbb" + kEnter), "bbb" + std::string(252, 'a'));
    EXPECT_EQ(bells(), 0);
    EXPECT_EQ(edit(full + repeat(kLeft, 3) + "xyz" + kEnter), std::string(252, 'a') + "xyz");
    EXPECT_EQ(bells(), 0);
    // Four characters from position 252 would reach 256: all four are refused.
    EXPECT_EQ(edit(full + repeat(kLeft, 3) + "wxyz" + kEnter), full);
    EXPECT_EQ(bells(), 1);
}

// 268 characters make sixteen groups of 16 and one of 12. Fifteen groups go in, the sixteenth is
// refused with one beep, and the last 12 still fit behind the 240, which gives 252.
TEST_F(LineEditor, typed_characters_go_in_by_groups_of_16_and_a_group_past_the_limit_is_refused_whole) {
    // Fifteen groups make 240; the sixteenth would make 256.
    EXPECT_EQ(edit(std::string(256, 'a') + kEnter), std::string(240, 'a'));
    EXPECT_EQ(bells(), 1);
    // The refused group is dropped whole; a later, shorter group still fits.
    EXPECT_EQ(edit(std::string(268, 'a') + kEnter), std::string(252, 'a'));
    EXPECT_EQ(bells(), 1);
    // A command ends a group early.
    EXPECT_EQ(edit(std::string(250, 'a') + kF1 + std::string(6, 'b') + kEnter), std::string(250, 'a'));
    EXPECT_EQ(bells(), 1);
    // 250 and 5 make 255, the limit itself, so the group goes in without a beep. The six
    // characters before would have made 256.
    EXPECT_EQ(edit(std::string(250, 'a') + kF1 + std::string(5, 'b') + kEnter), std::string(250, 'a') + "bbbbb");
    EXPECT_EQ(bells(), 0);
    // Redirected input has no waiting keys to tell it when to put a group in.
    start(std::string(256, 'a') + kEnter, /*stdin_console=*/false, /*stdout_console=*/true);
    EXPECT_EQ(edit_line(), std::string(240, 'a'));
    EXPECT_EQ(bells(), 1);
}

// The prompt of 70 leaves ten cells on row 1. The other five characters go to row 2, and the
// cursor stands behind them in column 6.
TEST_F(LineEditor, the_text_wraps_at_column_80_onto_the_next_row) {
    start("abcdefghijklmno" + kEnter);
    put_text(std::string(70, 'P'));
    EXPECT_EQ(edit_line(), "abcdefghijklmno");
    EXPECT_EQ(screen_row(1), std::string(70, 'P') + "abcdefghij");
    EXPECT_EQ(screen_row(2), padded("klmno"));
    EXPECT_EQ(console().row, 2);
    EXPECT_EQ(console().col, 6);
}

// The ten characters fill row 1 exactly. The cursor must already be on the next row when the
// editor returns, not in the pending wrap column, where put_text leaves it after a full row.
TEST_F(LineEditor, an_answer_ending_in_column_80_leaves_the_cursor_in_column_1_of_the_next_row) {
    start("abcdefghij" + kEnter);
    put_text(std::string(70, 'P'));
    EXPECT_EQ(edit_line(), "abcdefghij");
    EXPECT_EQ(console().row, 2);
    EXPECT_EQ(console().col, 1);
}

// A prompt that fills row 24 leaves the wrap still to be done. The editor has to carry it out
// before the answer begins, which scrolls the prompt up to row 23.
TEST_F(LineEditor, a_cursor_in_the_pending_wrap_column_starts_the_answer_on_the_next_row) {
    start("ab" + kEnter);
    console().row = text_window_rows;
    put_text(std::string(80, 'P'));
    ASSERT_EQ(console().col, pending_wrap_column);
    EXPECT_EQ(edit_line(), "ab");
    EXPECT_EQ(screen_row(23), std::string(80, 'P'));
    EXPECT_EQ(screen_row(24), padded("ab"));
    EXPECT_EQ(console().row, 24);
    EXPECT_EQ(console().col, 3);
}

// F1 puts the ten characters in before Left moves, so the cursor is seen behind column 80, then on
// it, then behind it again.
TEST_F(LineEditor, the_cursor_never_waits_in_the_pending_wrap_column) {
    start("abcdefghij" + kF1 + kLeft + kRight + kEnter);
    put_text(std::string(70, 'P'));
    // What stood on the next row gives way where the cursor waits.
    console().cells[1].fill(Cell{'Z', 7, 0});
    // The cells were written directly, so the changed row is reported by hand. Rows count from 1
    // here, while cells[1] is the second row.
    touch_rows(2, 2);
    EXPECT_EQ(edit_line(), "abcdefghij");
    const std::vector<CursorPos> want = {{1, 71}, {2, 1}, {1, 80}, {2, 1}};
    EXPECT_EQ(shown_cursor_cells(out_), want);
    // Only the cell where the cursor waits is blanked; the other 79 keep what stood there.
    EXPECT_EQ(screen_row(2), std::string(1, ' ').append(79, 'Z'));
}

// "Q " takes columns 75 and 76, so "abcd" fills the row and the other eight characters wrap. At
// row 24 that moves the text window up by one: the first row is lost, the prompt's row becomes 23,
// and row 25 keeps its S in every cell.
TEST_F(LineEditor, typing_at_row_24_scrolls_the_text_window_and_leaves_row_25_alone) {
    start("abcdefghijkl" + kEnter);
    put_text("first row");
    console().cells[24].fill(Cell{'S', 7, 0});
    touch_rows(25, 25);
    console().row = text_window_rows;
    console().col = 75;
    put_text("Q ");
    EXPECT_EQ(edit_line(), "abcdefghijkl");
    EXPECT_EQ(screen_row(1), padded(""));
    EXPECT_EQ(screen_row(23), padded(std::string(74, ' ') + "Q abcd"));
    EXPECT_EQ(screen_row(24), padded("efghijkl"));
    EXPECT_EQ(screen_row(25), std::string(80, 'S'));
    EXPECT_EQ(console().row, 24);
    EXPECT_EQ(console().col, 9);
}

// The tenth character fills column 80 of row 24. To give the cursor a place, the window scrolls
// although no further character follows, so the answer ends up on row 23 and Left leads to {23,
// 80}.
TEST_F(LineEditor, at_the_bottom_the_cursor_waits_below_an_answer_ending_in_column_80) {
    start("abcdefghij" + kF1 + kLeft + kRight + kEnter);
    console().row = text_window_rows;
    console().col = 71;
    EXPECT_EQ(edit_line(), "abcdefghij");
    const std::vector<CursorPos> want = {{24, 71}, {24, 1}, {23, 80}, {24, 1}};
    EXPECT_EQ(shown_cursor_cells(out_), want);
    EXPECT_EQ(screen_row(23), padded(std::string(70, ' ') + "abcdefghij"));
    EXPECT_EQ(screen_row(24), padded(""));
    EXPECT_EQ(screen_row(25), padded(""));
    EXPECT_EQ(console().row, 24);
    EXPECT_EQ(console().col, 1);
}

// The Z cells show how far the editor writes. Of "abcdef", two characters stay and four cells turn
// blank; the 74 cells that the answer never reached must still hold Z.
TEST_F(LineEditor, deleting_blanks_the_cells_the_text_no_longer_uses) {
    start("abcdef" + kHome + kRight + kRight + "\x05" + kEnter);
    console().cells[0].fill(Cell{'Z', 7, 0});
    touch_rows(1, 1);
    EXPECT_EQ(edit_line(), "ab");
    EXPECT_EQ(screen_row(1), "ab    " + std::string(74, 'Z'));

    // Backspace back over the wrap.
    start("abcdefghijkl" + repeat(kBackspace, 3) + kEnter);
    put_text(std::string(70, 'P'));
    EXPECT_EQ(edit_line(), "abcdefghi");
    // Twelve characters less three leave nine, in columns 71 to 79. Column 80 and the two cells on
    // row 2 are blank again, and the cursor comes back over the wrap to row 1.
    EXPECT_EQ(screen_row(1), std::string(70, 'P') + "abcdefghi ");
    EXPECT_EQ(screen_row(2), padded(""));
    EXPECT_EQ(console().row, 1);
    EXPECT_EQ(console().col, 80);
}

// The prompt is three wide, so the cursor returns to column 4. padded() fills with blanks, so "Q:"
// matches the row with the prompt's own trailing blank.
TEST_F(LineEditor, esc_leaves_the_empty_text_with_the_cursor_on_the_first_cell) {
    start("abc" + kEsc + kEnter);
    put_text("Q: ");
    EXPECT_EQ(edit_line(), "");
    EXPECT_EQ(screen_row(1), padded("Q:"));
    EXPECT_EQ(console().row, 1);
    EXPECT_EQ(console().col, 4);
}

// Checks the editor against the model in support/editor_model.h and then the screen against the
// answer. The seed is fixed and the generator is defined by the C++ standard, so a failing trial
// comes back with the same number.
TEST_F(LineEditor, after_random_editing_the_cells_hold_exactly_the_text_that_is_returned) {
    const std::vector<std::string> commands = {kBackspace, kDel, "\t", kLeft,     kRight,
                                               kHome,      kEnd, kIns, kCtrlLeft, kCtrlRight};
    // Rare, so that the text can grow long.
    const std::vector<std::string> clearing = {"\x05", kEsc};
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789 .,";
    std::minstd_rand rng(20240611);
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        // Rows 20 to 24 are close enough to the window's end for long answers to scroll it.
        const int start_row = 20 + static_cast<int>(rng() % 5);
        const int start_col = 1 + static_cast<int>(rng() % 80);
        std::string keys;
        const int n = 50 + static_cast<int>(rng() % 600);
        for (int i = 0; i < n; ++i) {
            // Mostly characters, so that long answers wrap, scroll and meet the limit.
            const auto r = rng() % 1000;
            // Of 1000 draws 800 give a character, 192 an editing command and 8 a clearing key.
            if (r < 800) keys.push_back(letters[rng() % letters.size()]);
            else keys += r < 992 ? commands[rng() % commands.size()] : clearing[rng() % 2];
        }
        // What the key table makes of the keys, typed on a terminal.
        std::size_t next = 0;
        // The model works on decoded keys, so the bytes go through terminal_keys first; the editor
        // below gets the bytes themselves.
        const ModelAnswer model = model_edit_line(terminal_keys(keys + kEnter), next, true);
        ASSERT_EQ(model.end, ModelAnswer::End::enter);

        start(keys + kEnter);
        console().row = start_row;
        // The P cells bring the cursor to start_col and also serve as a prompt whose last cell is
        // checked afterwards.
        for (int col = 1; col < start_col; ++col) put_char('P');
        const std::string text = edit_line();
        ASSERT_EQ(text, model.text);

        // The cursor stands behind the last character; the text runs back from it.
        const int end_cell = (console().row - 1) * screen_columns + console().col - 1;
        const int first_cell = end_cell - static_cast<int>(text.size());
        ASSERT_GE(first_cell, 0);
        // Scrolling moves the answer up by whole rows, so its first column must be the starting
        // one, while its first row may have changed.
        EXPECT_EQ(first_cell % screen_columns, start_col - 1);
        if (start_col > 1) {
            // The cell before the answer must still hold the prompt's last P.
            EXPECT_EQ(console().cells[(first_cell - 1) / 80][(first_cell - 1) % 80].ch, 'P');
        }
        for (int k = 0; k < static_cast<int>(text.size()); ++k) {
            const int cell = first_cell + k;
            ASSERT_EQ(console().cells[cell / 80][cell % 80].ch, static_cast<unsigned char>(text[k]))
                << "position " << k;
        }
        // What deleted or shortened text left behind would show up here, between the cursor and
        // the end of row 24.
        for (int cell = end_cell; cell < text_window_rows * screen_columns; ++cell)
            ASSERT_EQ(console().cells[cell / 80][cell % 80].ch, ' ') << "cell " << cell;
        EXPECT_EQ(screen_row(25), padded(""));
    }
}

struct RedirectedCase {
    const char* what;
    std::string bytes;
    std::string want;
};

// The bytes that mean Left on a keyboard are here Esc, which clears "ab", and then the plain
// characters "[D". In the last row Ctrl-B goes back to the c and Ctrl-E deletes from there, which
// leaves "ab " with its blank.
TEST_F(LineEditor, redirected_input_takes_each_byte_as_a_key_without_decoding) {
    const std::vector<RedirectedCase> cases = {
        {"27 clears the line", "abc\x1bxy\r", "xy"},
        {"an escape sequence is Esc and text", "ab\x1b[D\r", "[D"},
        {"127 is an ordinary character",
         "a\x7f"
         "b\r",
         "a\x7f"
         "b"},
        {"8 deletes", "abc\x08\r", "ab"},
        {"9 gives blanks", "a\tb\r", "a       b"},
        {"10 ends the line", "ab\ncd", "ab"},
        {"Ctrl-B and Ctrl-E edit", "ab cd\x02\x05\r", "ab "},
    };
    for (const RedirectedCase& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.bytes, /*stdin_console=*/false, /*stdout_console=*/true);
        EXPECT_EQ(edit_line(), c.want);
        EXPECT_EQ(screen_row(1), padded(c.want));
    }
}

// The empty second line shows that CR LF counts as one end: taken as two, it would give empty
// answers too many. After "three" the input is used up, and asking once more ends the run with
// status 255.
TEST_F(LineEditor, redirected_input_reads_lines_ended_by_lf_cr_lf_or_cr) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        start("one" + end + end + "three" + end, /*stdin_console=*/false, /*stdout_console=*/false);
        EXPECT_EQ(edit_line(), "one");
        EXPECT_EQ(edit_line(), "");
        EXPECT_EQ(edit_line(), "three");
        EXPECT_EQ(status_of_ending(), 255);
    }
}

// No edit is traced in the stream: neither the deleted c nor the Backspace appears, and Enter adds
// no line end of its own.
TEST_F(LineEditor, with_both_redirected_the_answer_reaches_the_stream_once_when_it_is_complete) {
    start(
        "abc\x08"
        "d\r",
        /*stdin_console=*/false, /*stdout_console=*/false);
    put_text("Q: ");
    EXPECT_EQ(edit_line(), "abd");
    stop_console();
    EXPECT_EQ(out_, "Q: abd");
}

// "ab" has no line end, so it never becomes an answer and does not reach the redirected stream; a
// terminal screen shows it, because there the text is drawn while it is typed. The pattern accepts
// any address of two groups of four hex digits.
TEST_F(LineEditor, the_end_of_redirected_input_ends_the_run_with_unprintable_error) {
    start("ab", /*stdin_console=*/false, /*stdout_console=*/false);
    put_text("Q: ");
    EXPECT_EQ(status_of_ending(), 255);
    EXPECT_TRUE(std::regex_match(
        out_, std::regex("Q: \r\nUnprintable error in module ORBITS   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << testing::PrintToString(out_);
    // On a terminal screen the report shows, with no key prompt after it.
    start("ab", /*stdin_console=*/false, /*stdout_console=*/true);
    EXPECT_EQ(status_of_ending(), 255);
    EXPECT_EQ(screen_row(1), padded("ab"));
    // The 34 characters end with the module's name, before the address, which is not fixed.
    EXPECT_EQ(screen_row(2).substr(0, 34), "Unprintable error in module ORBITS");
    EXPECT_EQ(screen_row(3), padded(""));
    EXPECT_EQ(console().row, 3);
}

// Home puts the edit position on the 1, yet *Break* must come behind the 4, so that it covers
// nothing typed. The keys after Ctrl-C do not show up on the screen.
TEST_F(LineEditor, break_writes_break_right_behind_the_typed_text_and_ends_the_run_with_status_0) {
    start("1234" + kHome + kCtrlC + "typed ahead");
    put_text("? ");
    EXPECT_EQ(status_of_ending(), 0);
    EXPECT_EQ(screen_row(1), padded("? 1234*Break*"));
    EXPECT_EQ(screen_row(2), padded("Hit any key to return to system"));
}

// The 12 was not completed by Enter, so the stream goes straight from the prompt to *Break*.
TEST_F(LineEditor, break_with_redirected_input_and_output_ends_the_stream_with_the_prompt_and_break) {
    start("12\x03", /*stdin_console=*/false, /*stdout_console=*/false);
    put_text("Q: ");
    EXPECT_EQ(status_of_ending(), 0);
    EXPECT_EQ(out_, "Q: *Break*");
}

// The answer's editing goes to echo_, the terminal's own bytes, while out_ is the file. The prompt
// is in the file alone, so the terminal's row begins with the answer, and Up beeps on the
// terminal.
TEST_F(LineEditor, with_output_to_a_file_the_terminal_keeps_each_answer_on_a_row_of_its_own) {
    start("abc" + kBackspace + kUp + kEnter, /*stdin_console=*/true, /*stdout_console=*/false);
    put_text("Q: ");
    EXPECT_EQ(edit_line(), "ab");
    VtermScreen v = create_vterm_screen(screen_rows, screen_columns);
    feed(v, echo_);
    EXPECT_EQ(row_text(v, 1), padded("ab"));
    EXPECT_EQ(cursor(v), (CursorPos{2, 1})) << "Enter ends the answer's row";
    EXPECT_EQ(bell_count(v), 1);
    // Emptied so that the check below sees only what stopping the console sends, which must be
    // nothing when the answer's row is already ended.
    echo_.clear();
    stop_console();
    EXPECT_EQ(out_, "Q: ab");
    EXPECT_EQ(echo_, "");

    // A longer answer keeps the cursor on the one row, the answer's end in view.
    const std::string answer = repeat("0123456789", 10);
    start(answer + kEnter, /*stdin_console=*/true, /*stdout_console=*/false);
    EXPECT_EQ(edit_line(), answer);
    VtermScreen w = create_vterm_screen(screen_rows, screen_columns);
    feed(w, echo_);
    // Of 100 characters the last 78 are in view, starting at position 22; the answer does not wrap
    // here as it does on a full screen.
    EXPECT_EQ(row_text(w, 1), padded(answer.substr(answer.size() - 78)));
    EXPECT_EQ(cursor(w), (CursorPos{2, 1}));

    // A break leaves the answer, and the end of the run ends its row.
    start("12" + kCtrlC, /*stdin_console=*/true, /*stdout_console=*/false);
    EXPECT_EQ(status_of_ending(), 0);
    VtermScreen b = create_vterm_screen(screen_rows, screen_columns);
    feed(b, echo_);
    // *Break* is not on the terminal's row, which holds just what was typed.
    EXPECT_EQ(row_text(b, 1), padded("12"));
    EXPECT_EQ(cursor(b), (CursorPos{2, 1}));
}

// `lpda | tee log`: the terminal shows the stream as tee passes it on, and the
// view of the answer between.
TEST_F(LineEditor, with_output_to_a_pipe_the_view_touches_only_the_answer_and_goes_on_enter) {
    // start() has no parameter for stream_may_be_shown, so the console is started by hand here.
    stop_console();
    // The two Left keys lead back to the 1, which x replaces; End and "345" make "x2345", and two
    // Backspaces leave "x23".
    const std::string keys = "12" + kLeft + kLeft + "x" + kEnd + "345" + kBackspace + kBackspace + kEnter;
    run_.input = keys;
    start_in_memory_console({.input = run_.input,
                             .output = &out_,
                             .stdin_console = true,
                             .stdout_console = false,
                             .echo_output = &echo_,
                             .stream_may_be_shown = true});
    // Builds what the terminal receives in order: an older row, the prompt passed on from the
    // stream, then the view. out_ is emptied in between so that it later holds the answer alone.
    std::string terminal = "earlier row\r\n";
    put_text("Q: ");
    terminal += out_;
    out_.clear();
    EXPECT_EQ(edit_line(), "x23");
    terminal += echo_;
    VtermScreen v = create_vterm_screen(screen_rows, screen_columns);
    feed(v, terminal);
    EXPECT_EQ(row_text(v, 2), padded("Q: "));
    EXPECT_EQ(cursor(v), (CursorPos{2, 4})) << "the copy is gone, the cursor behind the prompt";
    // A carriage return would lead into the prompt's cells, so the view must do without it, and
    // without erasing to the end of the row.
    EXPECT_EQ(echo_.find('\r'), std::string::npos);
    EXPECT_EQ(echo_.find("\x1b[K"), std::string::npos);
    // Then the answer as tee passes it on: the terminal reads as the stream.
    feed(v, out_);
    EXPECT_EQ(row_text(v, 2), padded("Q: x23"));

    // Along the way the view shows the answer behind the prompt, the prompt intact.
    for (std::size_t n = 1; n < echo_.size(); ++n) {
        VtermScreen step = create_vterm_screen(screen_rows, screen_columns);
        feed(step, "earlier row\r\nQ: " + echo_.substr(0, n));
        ASSERT_EQ(row_text(step, 2).substr(0, 3), "Q: ") << "after " << n << " bytes of the view";
        ASSERT_EQ(row_text(step, 1), padded("earlier row"));
    }
}

}  // namespace
}  // namespace lpda
