// Keys as real terminals send them, in a pseudo-terminal read back through a
// terminal emulator: st's keys once its keypad is switched to the keys of
// its description, Alt with a key, and the modes another program may have
// left on (mouse reports, bracketed paste, xterm's modifyOtherKeys).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/terminal_description.h"
#include "support/pty_session.h"

namespace lpda {
namespace {

const std::string lowest_prompt = "Enter lowest frequency                           : ";

std::string pad(std::string row) {
    row.resize(80, ' ');
    return row;
}

auto row_is(int row, std::string text) {
    return [row, text = pad(std::move(text))](const VtermScreen& v) { return row_text(v, row) == text; };
}

// Whether the last of two settings in `bytes` is the first one.
bool last_is(std::string_view bytes, std::string_view on, std::string_view off) {
    const std::size_t a = bytes.rfind(on);
    const std::size_t b = bytes.rfind(off);
    return a != std::string_view::npos && (b == std::string_view::npos || a > b);
}

// st's keys as its own key table sends them: with its keypad switched to
// the keys of its description (DECKPAM, ESC =; DECCKM for the cursor keys)
// the bytes its terminfo entry lists, without it those of the terminal's
// editing functions.
struct StKeyboard {
    bool keypad = false;
    bool cursor_keys = false;
    std::string kdch1, kich1, ked;

    void follow(std::string_view received) {
        keypad = last_is(received, "\x1b=", "\x1b>");
        cursor_keys = last_is(received, "\x1b[?1h", "\x1b[?1l");
    }
    std::string home() const { return cursor_keys ? "\x1b[1~" : "\x1b[H"; }
    std::string right() const { return cursor_keys ? "\x1bOC" : "\x1b[C"; }
    std::string del() const { return keypad ? kdch1 : "\x1b[P"; }
    std::string insert() const { return keypad ? kich1 : "\x1b[4h"; }
    std::string ctrl_end() const { return keypad ? ked : "\x1b[J"; }
};

TEST(TerminalKeys, st_keys_delete_insert_and_ctrl_end_edit_once_its_keypad_sends_the_listed_keys) {
    StKeyboard st;
    ASSERT_TRUE(load_terminal_description("st-256color")) << "st's terminfo entry (ncurses-term) is missing";
    st.kdch1 = terminal_string("kdch1");
    st.kich1 = terminal_string("kich1");
    st.ked = terminal_string("ked");
    ASSERT_FALSE(st.kdch1.empty() || st.kich1.empty() || st.ked.empty());

    PtySession s = start_session(LPDA_BINARY, {}, 25, 80, {{"TERM", "st-256color"}});
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    read_for(s, 50);
    st.follow(received_bytes(s));
    EXPECT_TRUE(st.keypad);
    struct Case {
        std::string keys;
        std::string answer;
    };
    const Case cases[] = {
        {"12345" + st.home() + st.del(), "2345"},
        {"12345" + st.home() + st.insert() + "Q", "Q12345"},
        {"12345" + st.home() + st.right() + st.ctrl_end(), "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(send(s, c.keys));
        EXPECT_TRUE(read_until(s, row_is(4, lowest_prompt + c.answer)));
        ASSERT_TRUE(send(s, "\x15"));  // Ctrl-U: the answer cleared for the next case
        ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    }
    ASSERT_TRUE(send(s, "\x03"));
    ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
    read_for(s, 50);
    ASSERT_TRUE(send(s, "q"));
    EXPECT_EQ(read_until_exit(s), 0);
    st.follow(received_bytes(s));
    EXPECT_FALSE(st.keypad) << "the keypad is switched back at the end";
    EXPECT_FALSE(st.cursor_keys);
}

TEST(TerminalKeys, alt_with_a_key_beeps_and_leaves_the_answer_and_a_lone_esc_still_clears_it) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    ASSERT_TRUE(send(s, "12.5"));
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt + "12.5")));
    ASSERT_TRUE(send(s,
                     "\x1b"
                     "b"));            // Alt-b
    ASSERT_TRUE(send(s, "\x1b\x7f"));  // Alt-Backspace
    ASSERT_TRUE(read_until(s, [](const VtermScreen& v) { return bell_count(v) == 2; }));
    read_for(s, 50);
    EXPECT_EQ(row_text(s.screen, 4), pad(lowest_prompt + "12.5"));
    EXPECT_EQ(cursor(s.screen), (CursorPos{4, 56}));
    ASSERT_TRUE(send(s, "\x1b"));
    EXPECT_TRUE(read_until(s, row_is(4, lowest_prompt)));
}

// What xterm sends for a left click on a cell and for pasted text, as the
// modes set in `bytes` (what the terminal has been sent) ask: the click as
// two X10 reports (press and release) while mouse tracking is on, nothing
// otherwise; the text between the paste marks while bracketed paste is on.
std::string click_on(std::string_view bytes, int row, int col) {
    if (!last_is(bytes, "\x1b[?1000h", "\x1b[?1000l")) return "";
    const std::string at{static_cast<char>(32 + col), static_cast<char>(32 + row)};
    return "\x1b[M " + at + "\x1b[M#" + at;
}

std::string pasted(std::string_view bytes, const std::string& text) {
    if (!last_is(bytes, "\x1b[?2004h", "\x1b[?2004l")) return text;
    return "\x1b[200~" + text + "\x1b[201~";
}

TEST(TerminalKeys, mouse_reports_and_bracketed_paste_left_on_by_another_program_are_switched_off) {
    const std::string before = "\x1b[?1000h\x1b[?2004h";  // what the program before left on
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    ASSERT_TRUE(send(s, "12"));
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt + "12")));
    const std::string shown = before + received_bytes(s);
    ASSERT_TRUE(send(s, click_on(shown, 2, 10) + pasted(shown, "3")));
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt + "123")));
    read_for(s, 50);
    EXPECT_EQ(row_text(s.screen, 4), pad(lowest_prompt + "123"));
    EXPECT_EQ(bell_count(s.screen), 0);
}

// xterm's modifyOtherKeys, as xterm keeps it: set by CSI > 4 ; 2 m, reset by
// CSI > 4 m; while set, Ctrl-C is sent as CSI 27 ; 5 ; 99 ~.
bool modify_other_keys_on(std::string_view bytes) { return last_is(bytes, "\x1b[>4;2m", "\x1b[>4m"); }

TEST(TerminalKeys, modify_other_keys_left_on_is_reset_at_start) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    const std::string before = "\x1b[>4;2m";
    ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
    EXPECT_FALSE(modify_other_keys_on(before + received_bytes(s)));
}

TEST(TerminalKeys, ctrl_keys_named_by_their_character_code_act_as_the_control_keys) {
    // A terminal that keeps sending them (one that ignores the reset): Ctrl-U
    // clears the answer, Ctrl-C breaks, in both forms.
    for (const std::string form : {"\x1b[27;5;%d~", "\x1b[%d;5u"}) {
        SCOPED_TRACE(form);
        auto ctrl = [&](char letter) {
            char bytes[32];
            std::snprintf(bytes, sizeof bytes, form.c_str(), letter);
            return std::string(bytes);
        };
        PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
        ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt)));
        ASSERT_TRUE(send(s, "99" + ctrl('u') + "14"));
        ASSERT_TRUE(read_until(s, row_is(4, lowest_prompt + "14")));
        ASSERT_TRUE(send(s, ctrl('c')));
        ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
        EXPECT_EQ(row_text(s.screen, 4), pad(lowest_prompt + "14*Break*"));
        read_for(s, 50);
        ASSERT_TRUE(send(s, "q"));
        EXPECT_EQ(read_until_exit(s), 0);
    }
}

}  // namespace
}  // namespace lpda
