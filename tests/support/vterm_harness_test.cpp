// Checks the terminal test harness itself with ordinary system programs, so
// that the program's own terminal tests can trust what it reports: screen
// text and colours, how a program ended, window size, terminal settings and
// answers to terminal queries.
#include <gtest/gtest.h>
#include <vterm.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace lpda {
namespace {

PtySession shell(const std::string& script, int rows = 25, int cols = 80) {
    return start_session("/bin/sh", {"-c", script}, rows, cols);
}

TEST(VtermHarness, shows_what_the_program_wrote_and_its_exit_code) {
    // The doubled backslashes leave \033 for the shell's printf, which turns it into ESC. The
    // script writes no line feed, because the terminal's output processing could make CR LF of it
    // and the byte comparison below would fail.
    PtySession s = shell("printf '\\033[2J\\033[1;1H\\033[0;93;40mhello\\033[5;10H\\033[34mX'; exit 3");
    // Must come before the checks on the screen, since it is this call that takes in the output.
    EXPECT_EQ(read_until_exit(s), 3);
    EXPECT_EQ(received_bytes(s), "\033[2J\033[1;1H\033[0;93;40mhello\033[5;10H\033[34mX");
    EXPECT_EQ(screen_size(s.screen), (ScreenSize{25, 80}));

    EXPECT_EQ(row_text(s.screen, 1), "hello" + std::string(75, ' '));
    EXPECT_EQ(cell_colours(s.screen, 1, 1), (CellColours{14, 0}));
    EXPECT_EQ(cell_colours(s.screen, 1, 5), (CellColours{14, 0}));
    EXPECT_EQ(cell_text(s.screen, 5, 10), "X");
    // SGR 34 changed the foreground only; the black background set by the earlier 40 still holds.
    EXPECT_EQ(cell_colours(s.screen, 5, 10), (CellColours{1, 0}));
    EXPECT_EQ(cursor(s.screen), (CursorPos{5, 11}));
    EXPECT_TRUE(cursor_visible(s.screen));

    // Cells the program never wrote: blank, in the terminal's own colours.
    EXPECT_EQ(cell_char(s.screen, 1, 6), U' ');
    EXPECT_EQ(cell_colours(s.screen, 1, 6), (CellColours{kDefaultColour, kDefaultColour}));
    EXPECT_EQ(cell_text(s.screen, 25, 80), " ");
    EXPECT_EQ(cell_colours(s.screen, 25, 80), (CellColours{kDefaultColour, kDefaultColour}));

    const std::string dump = screen_dump(s.screen);
    // 25 rows of 80 columns with a separator between rows, and none after the last.
    EXPECT_EQ(dump.size(), 25u * 80u + 24u);
    // Each row takes up 81 characters with its separator, so row 5 starts at 4 * 81 = 324.
    EXPECT_EQ(dump.substr(4 * 81, 10), "         X");
    EXPECT_THROW(cell_text(s.screen, 26, 1), std::out_of_range);
}

// ANSI numbers red 1 and blue 4, the PC palette the other way round, so SGR 31 must come out as 4
// and SGR 34 as 1. The bright colours add 8 in both.
TEST(VtermHarness, reports_colours_in_pc_palette_order) {
    struct Case {
        std::string sgr;
        CellColours want;
    };
    // Expected wherever a sequence leaves the foreground or the background unset, or sets it back
    // with 39 or 49.
    const int d = kDefaultColour;
    const std::vector<Case> cases = {
        {"30", {0, d}},
        {"34", {1, d}},
        {"32", {2, d}},
        {"36", {3, d}},
        {"31", {4, d}},
        {"35", {5, d}},
        {"33", {6, d}},
        {"37", {7, d}},
        {"90", {8, d}},
        {"94", {9, d}},
        {"92", {10, d}},
        {"96", {11, d}},
        {"91", {12, d}},
        {"95", {13, d}},
        {"93", {14, d}},
        {"97", {15, d}},
        {"40", {d, 0}},
        {"44", {d, 1}},
        {"42", {d, 2}},
        {"46", {d, 3}},
        {"41", {d, 4}},
        {"45", {d, 5}},
        {"43", {d, 6}},
        {"47", {d, 7}},
        {"5;31;47", {4, 7, true}},
        {"1;32", {2, d, false, true}},
        {"7", {d, d, false, false, true}},
        {"94;46;39;49", {d, d}},
        {"0;5;94;46", model_colours(25, 3)},
        {"38;5;200", {kOtherColour, d}},
        {"38;2;1;2;3", {kOtherColour, d}},
    };
    // A new screen for each case keeps the attributes of one from carrying over into the next.
    for (const Case& c : cases) {
        VtermScreen v = create_vterm_screen(2, 10);
        feed(v, "\033[" + c.sgr + "mA");
        EXPECT_EQ(cell_colours(v, 1, 1), c.want) << "SGR " << c.sgr;
    }

    // An RGB colour that is exactly one of the palette's 16 counts as it.
    VtermScreen v = create_vterm_screen(2, 10);
    // The colour is taken from the emulator's own palette, so the check does not depend on which
    // shade of blue that uses.
    VTermColor blue;
    vterm_state_get_palette_color(vterm_obtain_state(v.vt.get()), 4, &blue);  // ANSI 4
    // Makes sure the rgb members read below are the ones filled in.
    vterm_state_convert_color_to_rgb(vterm_obtain_state(v.vt.get()), &blue);
    feed(v, "\033[38;2;" + std::to_string(blue.rgb.red) + ";" + std::to_string(blue.rgb.green) + ";" +
                std::to_string(blue.rgb.blue) + "mA");
    EXPECT_EQ(cell_colours(v, 1, 1).fg, 1);
}

TEST(VtermHarness, applies_every_mode_of_a_combined_mode_setting) {
    VtermScreen v = create_vterm_screen(3, 10);
    // A byte at a time, so that every sequence is split across feeds.
    for (const char c : std::string_view("\033[?25;7l\033[1;10HAB")) feed(v, std::string_view(&c, 1));
    // One sequence switches off both the cursor (25) and autowrap (7). If only the first were
    // applied, this would pass and the row checks below would fail.
    EXPECT_FALSE(cursor_visible(v));
    // Without autowrap B overwrites A at the right margin.
    EXPECT_EQ(row_text(v, 1), "         B");
    EXPECT_EQ(row_text(v, 2), std::string(10, ' '));

    // C fills the last column, and with autowrap on again D moves to the start of row 2.
    feed(v, "\033[?25;7h\033[1;10HCD");
    EXPECT_TRUE(cursor_visible(v));
    EXPECT_EQ(row_text(v, 2), "D         ");
}

TEST(VtermHarness, reports_how_the_program_ended) {
    struct Case {
        std::string path;
        std::vector<std::string> args;
        int status;
    };
    // The three ways to end: an exit code as it is, a signal as 128 plus its number (143 for
    // SIGTERM), and 127 when the program cannot be executed.
    const std::vector<Case> cases = {
        {"/bin/sh", {"-c", "exit 0"}, 0},
        {"/bin/sh", {"-c", "kill -TERM $$"}, 128 + SIGTERM},
        {"/nonexistent/program", {}, 127},
    };
    for (const Case& c : cases) {
        PtySession s = start_session(c.path, c.args, 25, 80);
        EXPECT_EQ(read_until_exit(s), c.status) << c.path << " " << (c.args.empty() ? "" : c.args[1]);
    }
}

TEST(VtermHarness, gives_up_on_time_and_kills_a_program_that_does_not_end) {
    // Kept outside the block, because the session is gone by the time the process is looked for.
    pid_t pid = -1;
    {
        PtySession s = start_session("/bin/sleep", {"30"}, 25, 80);
        pid = s.child.pid;
        EXPECT_FALSE(read_until(s, "never shown", 100));
        EXPECT_EQ(read_until_exit(s, 100), std::nullopt);
    }
    // The session reaped it: the process no longer exists.
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(VtermHarness, terminal_settings_show_what_the_program_left) {
    PtySession s = shell("stty -echo -icanon; echo ready; sleep 10");
    // "ready" is printed after stty has finished, so the settings read below are the changed ones;
    // the sleep keeps the program running meanwhile.
    ASSERT_TRUE(read_until(s, "ready"));
    const termios found = found_terminal_settings(s);
    EXPECT_TRUE(found.c_lflag & ECHO);
    EXPECT_TRUE(found.c_lflag & ICANON);
    EXPECT_FALSE(terminal_settings(s).c_lflag & ECHO);
    EXPECT_FALSE(terminal_settings(s).c_lflag & ICANON);

    ASSERT_TRUE(send_signal(s, SIGTERM));
    EXPECT_EQ(read_until_exit(s, 3000), 128 + SIGTERM);
    // Reaping set the pid to -1, so no signal can go to an unrelated process that was given the
    // same number.
    EXPECT_FALSE(send_signal(s, SIGTERM));
    // Still readable once the program has gone.
    EXPECT_FALSE(terminal_settings(s).c_lflag & ECHO);
}

TEST(VtermHarness, resize_changes_the_size_the_program_sees) {
    PtySession s = shell("stty size; read x; stty size; read x", 25, 80);
    ASSERT_TRUE(read_until(s, "25 80"));
    // The shell is held by its first read, so the new size is in place before the second stty
    // runs.
    resize(s, 30, 100);
    EXPECT_EQ(screen_size(s.screen), (ScreenSize{30, 100}));
    // The terminal's default input settings turn CR into the LF that ends the shell's read.
    ASSERT_TRUE(send(s, "\r"));
    EXPECT_TRUE(read_until(s, "30 100"));
}

// The reply ESC [ 5 ; 7 R is 6 bytes with no line end, so the script leaves line mode and asks for
// 6 at once. Echo is off so that only the script's own copy reaches the screen.
TEST(VtermHarness, answers_the_programs_queries_like_a_terminal) {
    // The program asks where the cursor is and shows the reply, ESC as E.
    PtySession s = shell(
        "stty -echo -icanon min 6; printf '\\033[5;7H\\033[6n'; "
        "r=$(head -c 6 | tr '\\033' E); printf '\\033[1;1H%s' \"$r\"");
    // Reading also delivers the reply: read_chunk feeds the query to the emulator and writes its
    // answer back, without which head would wait on.
    EXPECT_TRUE(read_until(s, "E[5;7R"));
    EXPECT_EQ(terminal_answers(s.screen), "\033[5;7R");
}

}  // namespace
}  // namespace lpda
