// TERM=dumb (Emacs' shell buffer, simple consoles): the plain transcript
// without a single control sequence, the answers read in the terminal's own
// line mode (its echo shows them, its line editing works), and Ctrl-C as
// SIGINT ending the run as the break key does.
#include <gtest/gtest.h>

#include <string>

#include "design/dialog_session.h"
#include "support/pty_session.h"

namespace lpda {
namespace {

const std::string lowest_prompt = "Enter lowest frequency                           : ";
const std::string highest_prompt = "Enter highest frequency                          : ";
const std::string tau_prompt = "Enter TAU, 0.8 <= TAU < 1.0 (default .9 )        : ";
const std::string sigma_prompt = "Enter SIGMA, 0.05 <= SIGMA < .1662 (default .05 ): ";

// `text` with the first `piece` after `from` taken out.
std::string without(std::string text, const std::string& from, const std::string& piece) {
    const std::size_t at = text.find(from + piece);
    if (at != std::string::npos) text.erase(at + from.size(), piece.size());
    return text;
}

TEST(DumbTerminal, the_transcript_is_the_streams_without_the_answers_the_terminal_has_shown) {
    const std::string input = "14\n30\n\n\n\n\x03";
    std::string stream;
    EXPECT_EQ(run_dialog_in_memory({.input = input, .output = &stream}), 0);
    std::string dumb;
    EXPECT_EQ(
        run_dialog_in_memory(
            {.input = input, .output = &dumb, .stdin_console = true, .stdout_console = true, .dumb_terminal = true}),
        0);
    // The stream holds each answer and its line end; the terminal's echo has
    // shown those. At the break the key prompt follows, as on any terminal.
    std::string expected = stream;
    expected = without(expected, lowest_prompt, "14\r\n");
    expected = without(expected, highest_prompt, "30\r\n");
    expected = without(expected, tau_prompt, "\r\n");
    expected = without(expected, sigma_prompt, "\r\n");
    expected = without(expected, "element data? ", "\r\n");
    expected += "\r\nHit any key to return to system\r\n";
    EXPECT_EQ(dumb, expected);
}

TEST(DumbTerminal, answers_are_edited_by_the_terminal_and_ctrl_c_breaks_the_run) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80, {{"TERM", "dumb"}});
    ASSERT_TRUE(read_until(s, lowest_prompt));
    EXPECT_TRUE(terminal_settings(s).c_lflag & ICANON) << "the terminal is left in its line mode";
    // "15", the terminal's erase (DEL), "4": the terminal's own editing.
    ASSERT_TRUE(send(s,
                     "15\x7f"
                     "4\r"));
    ASSERT_TRUE(read_until(s, highest_prompt));
    ASSERT_TRUE(send(s, "3"));
    ASSERT_TRUE(read_until(s, highest_prompt + "3"));
    ASSERT_TRUE(send(s, "\x03"));  // Ctrl-C: SIGINT from the terminal
    ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
    read_for(s, 50);
    ASSERT_TRUE(send(s, "q"));
    EXPECT_EQ(read_until_exit(s), 0);
    EXPECT_EQ(row_text(s.screen, 4).substr(0, lowest_prompt.size() + 3), lowest_prompt + "14 ");
    EXPECT_EQ(row_text(s.screen, 5).substr(0, highest_prompt.size() + 10), highest_prompt + "3^C*Break*");
    EXPECT_EQ(row_text(s.screen, 6).substr(0, 31), "Hit any key to return to system");
    EXPECT_EQ(received_bytes(s).find('\x1b'), std::string::npos) << "a control sequence was sent";
}

}  // namespace
}  // namespace lpda
