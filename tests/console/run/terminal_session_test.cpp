// Whole runs of the program in a pseudo-terminal, read back through a real
// terminal emulator: the typical run from the first answer to the break, an
// answer edited with the keys a terminal really sends, a run-time error, and
// the runs with standard input or standard output redirected to a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_session.h"

namespace lpda {
namespace {

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::string(reinterpret_cast<const char*>(a.c_cc), NCCS) ==
               std::string(reinterpret_cast<const char*>(b.c_cc), NCCS);
}

std::string pad(std::string row) {
    row.resize(80, ' ');
    return row;
}

// Screen rows first.. show `rows`, each padded to the 80 columns.
void expect_rows(const VtermScreen& v, int first, const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        EXPECT_EQ(row_text(v, row), pad(rows[i])) << "row " << row;
    }
}

auto row_is(int row, std::string text) {
    return [row, text = pad(std::move(text))](const VtermScreen& v) { return row_text(v, row) == text; };
}

auto row_and_cursor_are(int row, std::string text, CursorPos at) {
    return [row, at, text = pad(std::move(text))](const VtermScreen& v) {
        return row_text(v, row) == text && cursor(v) == at;
    };
}

// The closing key prompt drops what was typed before it waits: the key is
// pressed once the prompt shows and the program has had a moment to get
// to its wait.
std::optional<int> press_key_at_prompt(PtySession& s, std::string_view key) {
    if (!read_until(s, "Hit any key to return to system")) return std::nullopt;
    read_for(s, 50);
    if (!send(s, key)) return std::nullopt;
    return read_until_exit(s);
}

// A file of the test's own, removed at the end.
struct TempFile {
    std::string path;
    explicit TempFile(std::string_view content = "") {
        char name[] = "/tmp/lpda_session_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) {
            (void)!::write(fd, content.data(), content.size());
            ::close(fd);
        }
        path = name;
    }
    ~TempFile() { ::unlink(path.c_str()); }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

const std::string lowest_prompt = "Enter lowest frequency                           : ";
const std::string highest_prompt = "Enter highest frequency                          : ";
const std::string tau_prompt = "Enter TAU, 0.8 <= TAU < 1.0 (default .9 )        : ";
const std::string sigma_prompt = "Enter SIGMA, 0.05 <= SIGMA < .1662 (default .05 ): ";
const std::string menu_change = "Change: <T>au, <S>igma, <A>lpha, <F>requency,  < CTRL-C > to terminate";
const std::string menu_calculate = "Calculate: <X>msn line                         < RETURN > for element data? ";

const std::vector<std::string> summary_page = {
    "",
    "Frequency:                   14 to 30 ",
    "Operating BW:                2.142857 ",
    "Array BW:                    1.254 ",
    "Structure BW:                2.687143 ",
    "TAU:                         .9 ",
    "SIGMA:                       .05 ",
    "ALPHA:                       26.56506 ",
    "Boom length:                 22 ft .77 in (264.77 in)",
    "Number of elements:          10.38186 ",
    "Longest element:             35 ft 1.71 in (421.71 in)",
    "Max. stub length:            8 ft 9.42 in (105.42 in)",
};

// Answers the four questions of the start: 14, 30 and the two defaults.
void answer_start_questions(PtySession& s) {
    ASSERT_TRUE(read_until(s, row_and_cursor_are(4, lowest_prompt, {4, 52})));
    ASSERT_TRUE(send(s, "14\r"));
    ASSERT_TRUE(read_until(s, row_is(5, highest_prompt)));
    ASSERT_TRUE(send(s, "30\r"));
    ASSERT_TRUE(read_until(s, row_is(6, tau_prompt)));
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(read_until(s, row_is(7, sigma_prompt)));
    ASSERT_TRUE(send(s, "\r"));
}

TEST(TerminalSession, the_typical_run_shows_its_pages_in_yellow_and_ends_at_the_break) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    ASSERT_NO_FATAL_FAILURE(answer_start_questions(s));

    // The summary page and the menu, every cell yellow on black.
    ASSERT_TRUE(read_until(s, row_and_cursor_are(16, menu_calculate, {16, 77})));
    expect_rows(s.screen, 1, summary_page);
    expect_rows(s.screen, 13, {"", "", menu_change, menu_calculate, "", "", "", "", "", "", "", "", ""});
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(cell_colours(s.screen, row, col), (CellColours{14, 0})) << "row " << row << " col " << col;
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(cursor_shape(s.screen), VtermCursorShape::underline);

    // Enter: the element schedule; the page is 28 rows long, so the first
    // four have scrolled away.
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(read_until(s, row_and_cursor_are(24, menu_calculate, {24, 77})));
    expect_rows(s.screen, 1, std::vector<std::string>(summary_page.begin() + 4, summary_page.end()));
    expect_rows(
        s.screen, 9,
        {"", "El.  Length                        Spacing", " 1   35 ft 1.71 in (421.71 in)      - ",
         " 2   31 ft 7.54 in (379.54 in)     3 ft 6.17 in (42.17 in)",
         " 3   28 ft 5.58 in (341.58 in)     3 ft 1.95 in (37.95 in)",
         " 4   25 ft 7.42 in (307.42 in)     2 ft 10.15 in (34.15 in)",
         " 5   23 ft .68 in (276.68 in)      2 ft 6.74 in (30.74 in)",
         " 6   20 ft 9.01 in (249.01 in)     2 ft 3.66 in (27.66 in)",
         " 7   18 ft 8.11 in (224.11 in)     2 ft .9 in (24.9 in)",
         " 8   16 ft 9.7 in (201.7 in)       1 ft 10.41 in (22.41 in)",
         " 9   15 ft 1.53 in (181.53 in)     1 ft 8.17 in (20.17 in)",
         " 10  13 ft 7.38 in (163.38 in)     1 ft 6.15 in (18.15 in)", "", "", menu_change, menu_calculate, ""});
    EXPECT_EQ(cell_colours(s.screen, 15, 10), (CellColours{14, 0}));

    // "xt", Home, Del: the answer is "t", and the TAU question follows.
    ASSERT_TRUE(send(s, "xt"));
    ASSERT_TRUE(read_until(s, row_and_cursor_are(24, menu_calculate + "xt", {24, 79})));
    ASSERT_TRUE(send(s, "\x1b[H\x1b[3~"));
    ASSERT_TRUE(read_until(s, row_and_cursor_are(24, menu_calculate + "t", {24, 77})));
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(read_until(s, row_and_cursor_are(24, tau_prompt, {24, 52})));
    EXPECT_EQ(row_text(s.screen, 23), pad(menu_calculate + "t"));

    // "855", Backspace (127), Left twice, Ins, "." makes ".85": the cursor
    // stands behind the inserted point as a block.
    ASSERT_TRUE(send(s, "855\x7f\x1b[D\x1b[D\x1b[2~."));
    ASSERT_TRUE(read_until(s, row_and_cursor_are(24, tau_prompt + ".85", {24, 53})));
    // The Up arrow beeps and F1 does nothing at all; neither ends insert mode.
    ASSERT_TRUE(send(s, "\x1b[A\x1bOP"));
    ASSERT_TRUE(read_until(s, [](const VtermScreen& v) { return bell_count(v) == 1; }));
    read_for(s, 50);
    EXPECT_EQ(bell_count(s.screen), 1);
    EXPECT_EQ(row_text(s.screen, 24), pad(tau_prompt + ".85"));
    EXPECT_EQ(cursor(s.screen), (CursorPos{24, 53}));
    EXPECT_EQ(cursor_shape(s.screen), VtermCursorShape::block);
    EXPECT_TRUE(cursor_visible(s.screen));

    // Ctrl-C: "*Break*" right behind the typed text, however the cursor
    // stood, and the key prompt on the next line.
    ASSERT_TRUE(send(s, "\x03"));
    ASSERT_TRUE(read_until(s, row_is(24, "Hit any key to return to system")));
    EXPECT_EQ(row_text(s.screen, 23), pad(tau_prompt + ".85*Break*"));
    EXPECT_FALSE(cursor_visible(s.screen));
    EXPECT_EQ(press_key_at_prompt(s, "q"), 0);

    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(cursor(s.screen), (CursorPos{24, 1}));
    expect_rows(s.screen, 22, {tau_prompt + ".85*Break*", "Hit any key to return to system", ""});
}

// Cells of the screen not yellow on black.
int cells_not_yellow_on_black(const VtermScreen& v) {
    int n = 0;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) n += cell_colours(v, row, col) == CellColours{14, 0} ? 0 : 1;
    return n;
}

TEST(TerminalSession, the_terminal_description_decides_whether_blanks_are_written_out) {
    // The summary page and the menu, as a terminal without background colour
    // erase would show the bytes sent for each TERM. screen has no bce, and
    // an unknown terminal is not trusted to have it: their blanks are written
    // out. xterm-256color has it and gets the short form, which leaves the
    // blanks to the terminal's erase.
    struct Case {
        std::string term;
        bool short_form;
    };
    std::size_t short_bytes = 0;
    std::size_t safe_bytes = 0;
    for (const Case& c : {Case{"xterm-256color", true}, Case{"screen", false}, Case{"no-such-terminal", false}}) {
        SCOPED_TRACE(c.term);
        PtySession s = start_session(LPDA_BINARY, {}, 25, 80, {{"TERM", c.term}});
        ASSERT_NO_FATAL_FAILURE(answer_start_questions(s));
        ASSERT_TRUE(read_until(s, row_and_cursor_are(16, menu_calculate, {16, 77})));
        read_for(s, 50);
        VtermScreen without_bce = create_vterm_screen(25, 80);
        feed(without_bce, without_background_colour_erase(received_bytes(s)));
        EXPECT_EQ(screen_dump(without_bce), screen_dump(s.screen));
        if (c.short_form) {
            EXPECT_GT(cells_not_yellow_on_black(without_bce), 1000);
            short_bytes = received_bytes(s).size();
        } else {
            EXPECT_EQ(cells_not_yellow_on_black(without_bce), 0);
            safe_bytes = received_bytes(s).size();
        }
        EXPECT_EQ(cells_not_yellow_on_black(s.screen), 0);
    }
    EXPECT_LT(short_bytes + 2000, safe_bytes) << "the short form is kept where the terminal has bce";
}

TEST(TerminalSession, a_60_column_terminal_keeps_the_answer_typed_at_the_menu_in_view) {
    PtySession s = start_session(LPDA_BINARY, {}, 20, 60);
    for (const char* question : {"Enter lowest", "Enter highest", "Enter TAU", "Enter SIGMA"}) {
        ASSERT_TRUE(read_until(s, question));
        ASSERT_TRUE(send(s, question[6] == 'l' ? "14\r" : question[6] == 'h' ? "30\r" : "\r"));
    }
    // The menu's answer starts in column 77: the terminal shows columns 21 to
    // 80, with the cursor behind what is typed.
    ASSERT_TRUE(read_until(s, "for element data?"));
    ASSERT_TRUE(send(s, "ab"));
    std::string shown_part = (menu_calculate + "ab").substr(20);
    shown_part.resize(60, ' ');
    ASSERT_TRUE(read_until(s, [&](const VtermScreen& v) { return row_text(v, 16) == shown_part; }));
    EXPECT_EQ(cursor(s.screen), (CursorPos{16, 59}));
    EXPECT_TRUE(cursor_visible(s.screen));
    ASSERT_TRUE(send(s, "\x03"));
    ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
    EXPECT_EQ(row_text(s.screen, 17).substr(0, 5), "reak*");
    read_for(s, 50);
    ASSERT_TRUE(send(s, "q"));
    EXPECT_EQ(read_until_exit(s), 0);
}

TEST(TerminalSession, typed_control_characters_show_as_their_glyphs_where_the_locale_allows) {
    // A locale that is named but not installed (xx_XX) counts by the
    // character set in its name, as it does for terminal programs.
    struct Case {
        const char* lc_all;
        const char* lang;
        std::string shown;
    };
    for (const Case& c : {Case{"C.UTF-8", nullptr, "\u263A\u2666"}, Case{"C", nullptr, "??"},
                          Case{nullptr, "xx_XX.UTF-8", "\u263A\u2666"}, Case{"xx_XX.utf8", nullptr, "\u263A\u2666"},
                          Case{nullptr, "xx_XX.ISO-8859-1", "??"}}) {
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        SCOPED_TRACE(c.lc_all ? c.lc_all : c.lang);
        PtySession s =
            start_session(LPDA_BINARY, {}, 25, 80,
                          {{"LC_ALL", value(c.lc_all)}, {"LC_CTYPE", std::nullopt}, {"LANG", value(c.lang)}});
        ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
        ASSERT_TRUE(send(s, "\x01\x04"));  // Ctrl-A and Ctrl-D go into the text
        EXPECT_TRUE(read_until(s, [](const VtermScreen& v) { return cursor(v) == CursorPos{4, 54}; }));
        EXPECT_EQ(cell_text(s.screen, 4, 52) + cell_text(s.screen, 4, 53), c.shown);
    }
}

TEST(TerminalSession, a_key_sequence_split_by_a_slow_link_is_still_one_key_within_ESCDELAY) {
    // "12", then Left arrow with 80 ms between its ESC and the rest, then
    // "3": by default the Left arrow moves back and "3" replaces the "2";
    // with ESCDELAY=20 the ESC is the Esc key, which clears the answer, and
    // the rest is typed in.
    struct Case {
        std::vector<EnvSetting> env;
        std::string answer;
    };
    const Case cases[] = {
        {{{"ESCDELAY", std::nullopt}}, "13"},
        {{{"ESCDELAY", "20"}}, "[D3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PtySession s = start_session(LPDA_BINARY, {}, 25, 80, c.env);
        ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
        ASSERT_TRUE(send(s, "12\x1b"));
        read_for(s, 80);
        ASSERT_TRUE(send(s, "[D"));
        read_for(s, 20);
        ASSERT_TRUE(send(s, "3"));
        EXPECT_TRUE(read_until(s, row_is(4, lowest_prompt + c.answer)));
        read_for(s, 50);
        EXPECT_EQ(row_text(s.screen, 4), pad(lowest_prompt + c.answer));
    }
}

TEST(TerminalSession, a_lone_esc_clears_the_answer_once_no_sequence_follows) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    ASSERT_TRUE(send(s, "12"));
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt + "12")));
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(send(s, "\x1b"));
    ASSERT_TRUE(read_until(s, row_and_cursor_are(4, lowest_prompt, {4, 52})));
    const auto waited = std::chrono::steady_clock::now() - pressed;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::milliseconds(600));
}

TEST(TerminalSession, a_utf8_key_is_one_character_of_the_code_page_or_refused_with_a_beep) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80, {{"LC_ALL", "C.UTF-8"}, {"LANG", std::nullopt}});
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    // e acute: one cell, one character; the euro sign is refused with a beep.
    ASSERT_TRUE(send(s, "a\xc3\xa9\xe2\x82\xac"));
    ASSERT_TRUE(read_until(s, [](const VtermScreen& v) { return bell_count(v) == 1; }));
    read_for(s, 50);
    EXPECT_EQ(row_text(s.screen, 4), lowest_prompt + "a\u00e9" + std::string(27, ' '));
    EXPECT_EQ(cursor(s.screen), (CursorPos{4, 54}));
    // One Backspace takes the whole character away.
    ASSERT_TRUE(send(s, "\x7f"));
    EXPECT_TRUE(read_until(s, row_and_cursor_are(4, lowest_prompt + "a", {4, 53})));
}

TEST(TerminalSession, answers_from_a_file_stay_bytes_in_a_utf8_locale) {
    TempFile answers("\xc3\xa9");
    PtySession s = start_session("/bin/sh", {"-c", "exec \"$0\" < \"$1\"", LPDA_BINARY, answers.path}, 25, 80,
                                 {{"LC_ALL", "C.UTF-8"}, {"LANG", std::nullopt}});
    EXPECT_EQ(read_until_exit(s), 255);
    // Two characters, 195 and 169, shown as their two glyphs.
    EXPECT_EQ(cell_text(s.screen, 4, 52) + cell_text(s.screen, 4, 53), "\u251c\u2310");
}

TEST(TerminalSession, a_run_time_error_shows_its_report_and_waits_for_a_key) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    ASSERT_TRUE(send(s, "14\r"));
    ASSERT_TRUE(read_until(s, row_is(5, highest_prompt)));
    ASSERT_TRUE(send(s, "30\r"));
    ASSERT_TRUE(read_until(s, row_is(6, tau_prompt)));
    ASSERT_TRUE(send(s, "1\r"));
    ASSERT_TRUE(read_until(s, "Enter SIGMA"));
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(read_until(s, row_is(11, "Hit any key to return to system")));
    expect_rows(s.screen, 6,
                {tau_prompt + "1", "Enter SIGMA, 0.05 <= SIGMA < .192 (default .05 ): ", "",
                 "Division by zero in module ORBITS   at address 1F3A:0101", "", "Hit any key to return to system"});
    EXPECT_EQ(press_key_at_prompt(s, "\x1b[15~"), 255);  // F5: any key at all
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(cursor(s.screen), (CursorPos{12, 1}));
}

TEST(TerminalSession, answers_from_a_file_show_as_if_typed_and_an_error_ends_without_a_key) {
    TempFile answers("14\n30\n1\n\n");
    PtySession s = start_session("/bin/sh", {"-c", "exec \"$0\" < \"$1\"", LPDA_BINARY, answers.path}, 25, 80);
    EXPECT_EQ(read_until_exit(s), 255);
    expect_rows(s.screen, 1,
                {"", "LOG-PERIODIC DIPOLE ARRAY CALCULATIONS", "", lowest_prompt + "14", highest_prompt + "30",
                 tau_prompt + "1", "Enter SIGMA, 0.05 <= SIGMA < .192 (default .05 ): ", "",
                 "Division by zero in module ORBITS   at address 1F3A:0101", "", ""});
    EXPECT_EQ(received_bytes(s).find("Hit any key"), std::string::npos);
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(cursor(s.screen), (CursorPos{10, 1}));
}

TEST(TerminalSession, a_break_that_ends_in_column_80_leaves_the_cursor_on_the_next_row) {
    // 22 characters from column 52 and "*Break*" fill the row to column 80;
    // the shell's prompt then starts on the row below instead of over the "*".
    TempFile answers(std::string(22, '1') + "\x03");
    PtySession s = start_session("/bin/sh", {"-c", "exec \"$0\" < \"$1\"", LPDA_BINARY, answers.path}, 25, 80);
    EXPECT_EQ(read_until_exit(s), 0);
    EXPECT_EQ(row_text(s.screen, 4), lowest_prompt + std::string(22, '1') + "*Break*");
    EXPECT_EQ(cursor(s.screen), (CursorPos{5, 1}));
}

// Waits until the file ends with `tail`, taking in the terminal's output
// meanwhile.
bool wait_for_file_end(PtySession& s, const TempFile& file, std::string_view tail) {
    for (int i = 0; i < 250; ++i) {
        const std::string text = file.read();
        if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) return true;
        read_for(s, 20);
    }
    return false;
}

TEST(TerminalSession, output_to_a_file_holds_the_prompts_and_typed_answers_and_ends_in_the_break) {
    TempFile output;
    PtySession s = start_session("/bin/sh", {"-c", "exec \"$0\" > \"$1\"", LPDA_BINARY, output.path}, 25, 80);
    ASSERT_TRUE(wait_for_file_end(s, output, lowest_prompt));
    // The answer being typed shows on the terminal, not in the file.
    ASSERT_TRUE(send(s, "14"));
    ASSERT_TRUE(read_until(s, "14"));
    EXPECT_EQ(output.read().find("14"), std::string::npos);
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(wait_for_file_end(s, output, highest_prompt));
    ASSERT_TRUE(send(s, "30\r"));
    ASSERT_TRUE(wait_for_file_end(s, output, tau_prompt));
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(wait_for_file_end(s, output, sigma_prompt));
    ASSERT_TRUE(send(s, "\r"));
    ASSERT_TRUE(wait_for_file_end(s, output, menu_calculate));
    ASSERT_TRUE(send(s, "ab\x03"));
    EXPECT_EQ(read_until_exit(s), 0);

    // The file: the prompts and answers, the summary page and the menu, CR
    // LF line ends, and at the break the prompt followed directly by
    // "*Break*" with nothing after it.
    std::string expected = "\r\nLOG-PERIODIC DIPOLE ARRAY CALCULATIONS\r\n\r\n" + lowest_prompt + "14\r\n" +
                           highest_prompt + "30\r\n" + tau_prompt + "\r\n" + sigma_prompt + "\r\n";
    for (const std::string& row : summary_page) expected += row + "\r\n";
    expected += "\r\n\r\n" + menu_change + "\r\n" + menu_calculate + "*Break*";
    EXPECT_EQ(output.read(), expected);
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
}

// `lpda | tee log`: at every wait the terminal shows exactly what the log
// holds, each prompt once with its answer; while an answer is typed it shows
// behind its prompt, which stays whole.
TEST(TerminalSession, a_session_kept_with_tee_reads_on_the_terminal_as_the_log_does) {
    TempFile log;
    PtySession s = start_session("/bin/sh", {"-c", "\"$0\" | tee \"$1\"", LPDA_BINARY, log.path}, 25, 80);
    auto shows_the_log_ending_in = [&](std::string tail) {
        return [&log, tail = std::move(tail)](const VtermScreen& v) {
            const std::string logged = log.read();
            if (logged.size() < tail.size() || logged.compare(logged.size() - tail.size(), tail.size(), tail) != 0)
                return false;
            VtermScreen as_logged = create_vterm_screen(25, 80);
            feed(as_logged, logged);
            return screen_dump(as_logged) == screen_dump(v) && cursor(as_logged) == cursor(v);
        };
    };
    struct Step {
        std::string prompt;
        std::string answer;
    };
    const Step steps[] = {{lowest_prompt, "14"}, {highest_prompt, "30"}, {tau_prompt, ""}, {sigma_prompt, ".06"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.prompt);
        ASSERT_TRUE(read_until(s, shows_the_log_ending_in(step.prompt)));
        if (!step.answer.empty()) {
            ASSERT_TRUE(send(s, step.answer));
            const std::string row = step.prompt + step.answer;
            ASSERT_TRUE(read_until(s, [&](const VtermScreen& v) {
                return cursor(v).col == static_cast<int>(row.size()) + 1 && row_text(v, cursor(v).row) == pad(row);
            }));
        }
        ASSERT_TRUE(send(s, "\r"));
    }
    ASSERT_TRUE(read_until(s, shows_the_log_ending_in(menu_calculate)));
    ASSERT_TRUE(send(s, "t"));
    ASSERT_TRUE(
        read_until(s, [&](const VtermScreen& v) { return row_text(v, cursor(v).row) == pad(menu_calculate + "t"); }));
    ASSERT_TRUE(send(s, "\x03"));
    EXPECT_EQ(read_until_exit(s), 0);
    EXPECT_TRUE(shows_the_log_ending_in(menu_calculate + "*Break*")(s.screen));
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
}

// The same with keys typed right behind Enter, in one burst with it, as a
// laggy link delivers them: the next answer's copy waits until the prompt in
// front of it is on the terminal, instead of landing where the last answer
// stood. Also at the bottom of the screen, where the prompts scroll.
TEST(TerminalSession, a_session_kept_with_tee_stays_in_step_with_keys_that_come_with_enter) {
    TempFile log;
    PtySession s = start_session("/bin/sh", {"-c", "\"$0\" | tee \"$1\"", LPDA_BINARY, log.path}, 25, 80);
    auto log_ends_in = [&](const std::string& tail) {
        return [&log, tail](const VtermScreen&) {
            const std::string logged = log.read();
            return logged.size() >= tail.size() && logged.compare(logged.size() - tail.size(), tail.size(), tail) == 0;
        };
    };
    auto screen_as_logged = [&] {
        VtermScreen as_logged = create_vterm_screen(25, 80);
        feed(as_logged, log.read());
        return screen_dump(as_logged);
    };
    ASSERT_TRUE(read_until(s, log_ends_in(lowest_prompt)));
    read_for(s, 50);
    ASSERT_TRUE(send(s, "14\r3"));
    ASSERT_TRUE(read_until(s, log_ends_in(highest_prompt)));
    read_for(s, 50);
    ASSERT_TRUE(send(s, "0\r\r\r"));
    ASSERT_TRUE(read_until(s, log_ends_in(menu_calculate)));
    read_for(s, 50);
    EXPECT_EQ(screen_dump(s.screen), screen_as_logged());
    // The schedule fills the screen: the next prompts stand on its last row.
    ASSERT_TRUE(send(s, "\rt"));
    ASSERT_TRUE(read_until(s, [&](const VtermScreen& v) { return row_text(v, 25) == pad(menu_calculate + "t"); }));
    ASSERT_TRUE(send(s, "\r.8"));
    ASSERT_TRUE(read_until(s, [&](const VtermScreen& v) { return row_text(v, 25) == pad(tau_prompt + ".8"); }));
    ASSERT_TRUE(send(s, "5\r"));
    ASSERT_TRUE(read_until(s, log_ends_in(menu_calculate)));
    read_for(s, 50);
    EXPECT_EQ(screen_dump(s.screen), screen_as_logged());
    EXPECT_NE(log.read().find(tau_prompt + ".85\r\n"), std::string::npos);
    ASSERT_TRUE(send(s, "\x03"));
    EXPECT_EQ(read_until_exit(s), 0);
}

}  // namespace
}  // namespace lpda
