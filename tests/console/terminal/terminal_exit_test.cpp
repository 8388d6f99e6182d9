// Every way out of a run leaves the terminal as it was found, and a stopped
// or resized program draws its screen again. Runs the program in a
// pseudo-terminal with a real terminal emulator.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty_session.h"

namespace lpda {
namespace {

// The job the keeper runs is its only child; its process id is the
// keeper's plus one at the earliest, so it is found by its parent.
bool send_signal_to_job(PtySession& s, int sig) {
    const std::string children =
        "/proc/" + std::to_string(s.child.pid) + "/task/" + std::to_string(s.child.pid) + "/children";
    FILE* f = std::fopen(children.c_str(), "r");
    if (!f) return false;
    int pid = 0;
    const bool found = std::fscanf(f, "%d", &pid) == 1;
    std::fclose(f);
    return found && ::kill(pid, sig) == 0;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::string(reinterpret_cast<const char*>(a.c_cc), NCCS) ==
               std::string(reinterpret_cast<const char*>(b.c_cc), NCCS);
}

// Starts a run and answers the lowest frequency, so that the program waits
// at the highest-frequency prompt with its cursor in row 5, column 52.
PtySession started_run(bool as_job = false) {
    PtySession s =
        as_job ? start_session(LPDA_JOB_KEEPER, {LPDA_BINARY}, 25, 80) : start_session(LPDA_BINARY, {}, 25, 80);
    EXPECT_TRUE(read_until(s, "Enter lowest frequency"));
    EXPECT_TRUE(send(s, "14\r"));
    EXPECT_TRUE(read_until(s, "Enter highest frequency"));
    read_for(s, 50);
    return s;
}

// What the terminal shows once a signal has ended or stopped the program:
// its settings, the cursor visible at the start of the row below the text
// (where the shell reports the signal), default colours for later output,
// no scroll region, and the screen as the program left it.
void expect_terminal_put_back(PtySession& s) {
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(cursor(s.screen), (CursorPos{6, 1}));
    EXPECT_EQ(row_text(s.screen, 2).substr(0, 38), "LOG-PERIODIC DIPOLE ARRAY CALCULATIONS");

    // Later output: default colours, and a line feed at the bottom scrolls
    // the whole screen, row 25 included.
    feed(s.screen, "Z");
    EXPECT_EQ(cell_colours(s.screen, 6, 1), (CellColours{}));
    feed(s.screen, "\x1b[25;1Hbottom\n");
    EXPECT_EQ(row_text(s.screen, 24).substr(0, 6), "bottom");
    EXPECT_EQ(row_text(s.screen, 1).substr(0, 38), "LOG-PERIODIC DIPOLE ARRAY CALCULATIONS");
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, puts_the_terminal_back_and_ends_by_the_same_signal) {
    PtySession s = started_run();
    // The cursor inside the answer: the shell's report must not go there.
    ASSERT_TRUE(send(s, "30\x1b[D"));
    ASSERT_TRUE(read_until(s, [](const VtermScreen& v) { return cursor(v) == CursorPos{5, 53}; }));
    ASSERT_TRUE(send_signal(s, GetParam()));
    EXPECT_EQ(read_until_exit(s), 128 + GetParam());
    expect_terminal_put_back(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT));

TEST(TerminalExit, an_ending_signal_leaves_the_answer_typed_for_a_redirected_output_on_a_row_of_its_own) {
    char name[] = "/tmp/lpda_signal_output_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    PtySession s = start_session("/bin/sh", {"-c", "exec \"$0\" > \"$1\"", LPDA_BINARY, name}, 25, 80);
    read_for(s, 100);
    // The answer shows on the terminal, the cursor inside it.
    ASSERT_TRUE(send(s, "123\x1b[D\x1b[D"));
    ASSERT_TRUE(read_until(s, [](const VtermScreen& v) { return cursor(v) == CursorPos{1, 2}; }));
    ASSERT_TRUE(send_signal(s, SIGTERM));
    EXPECT_EQ(read_until_exit(s), 128 + SIGTERM);
    ::unlink(name);
    EXPECT_EQ(row_text(s.screen, 1).substr(0, 4), "123 ");
    EXPECT_EQ(cursor(s.screen), (CursorPos{2, 1}));
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
}

TEST(TerminalExit, interrupt_signal_from_outside_is_ignored) {
    PtySession s = started_run();
    ASSERT_TRUE(send_signal(s, SIGINT));
    ASSERT_TRUE(send(s, "30\r"));
    EXPECT_TRUE(read_until(s, "Enter TAU"));
}

TEST(TerminalExit, break_key_leaves_the_terminal_as_found) {
    PtySession s = started_run();
    ASSERT_TRUE(send(s, "\x03"));
    ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
    read_for(s, 100);                // the prompt drops keys that come before it waits
    ASSERT_TRUE(send(s, "\x1b[A"));  // a key of several bytes
    EXPECT_EQ(read_until_exit(s), 0);
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(row_text(s.screen, 5).substr(49, 9), ": *Break*");
    EXPECT_EQ(row_text(s.screen, 6).substr(0, 31), "Hit any key to return to system");
    EXPECT_EQ(cursor(s.screen), (CursorPos{7, 1}));
}

TEST(TerminalExit, keys_typed_ahead_of_the_closing_key_prompt_do_not_answer_it) {
    // The answer that ends the run in a division by zero and a further key,
    // in one write: the key was typed before the prompt showed, so the
    // prompt still waits for one of its own.
    PtySession s = started_run();
    ASSERT_TRUE(send(s, "30\r"));
    ASSERT_TRUE(read_until(s, "Enter TAU"));
    ASSERT_TRUE(send(s, "1\r"));
    ASSERT_TRUE(read_until(s, "Enter SIGMA"));
    read_for(s, 50);
    ASSERT_TRUE(send(s, "\rq"));
    ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
    EXPECT_FALSE(read_until_exit(s, 300).has_value()) << "the key typed ahead ended the wait";
    ASSERT_TRUE(send(s, "k"));
    EXPECT_EQ(read_until_exit(s), 255);
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
}

// Starts the program with standard input from `input_path` and standard
// output into the write end of `out_pipe`, no terminal at all.
pid_t start_piped(const std::string& input_path, int out_pipe[2]) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input_path.c_str(), O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out_pipe[1], 1);
        ::close(out_pipe[0]);
        ::execl(LPDA_BINARY, LPDA_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    return pid;
}

std::string read_to_end(int fd) {
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else return text;
    }
}

TEST(TerminalExit, an_ending_signal_during_a_stalled_stream_write_lets_the_write_finish) {
    // Answers that print page after page, far more than a pipe holds.
    char name[] = "/tmp/lpda_pages_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::string answers = "14\r30\r\r\r" + std::string(300, '\r');
    ASSERT_EQ(::write(fd, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    ::close(fd);

    int whole_pipe[2];
    ASSERT_EQ(::pipe(whole_pipe), 0);
    const pid_t whole_run = start_piped(name, whole_pipe);
    const std::string whole = read_to_end(whole_pipe[0]);
    ::close(whole_pipe[0]);
    int status = 0;
    ::waitpid(whole_run, &status, 0);

    // The reader stalls: the program waits in a write, in the middle of a page.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = start_piped(name, out);
    ::usleep(300 * 1000);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ::usleep(100 * 1000);
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ended before its write was done";
    const std::string got = read_to_end(out[0]);
    ::close(out[0]);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::unlink(name);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_GT(got.size(), 4096u);
    EXPECT_LT(got.size(), whole.size());
    EXPECT_EQ(got, whole.substr(0, got.size())) << "what was written is the run's output, nothing twice";
}

TEST(TerminalExit, a_stop_puts_the_terminal_back_and_continuing_draws_the_screen_again) {
    // A stop signal stops only a job of a shell with job control; the keeper
    // stands in for that shell and continues the job after a while.
    PtySession s = started_run(true);
    ASSERT_TRUE(send(s, "\x1a"));  // Ctrl-Z: the program takes it as a key, not as a stop
    ASSERT_TRUE(send_signal_to_job(s, SIGTSTP));
    read_for(s, 150);
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_TRUE(cursor_visible(s.screen));
    EXPECT_EQ(cursor(s.screen), (CursorPos{6, 1})) << "the shell reports the stopped job on a fresh row";

    // Whatever ran meanwhile cleared the screen; continuing draws it again.
    feed(s.screen, "\x1b[0m\x1b[2J");
    ASSERT_TRUE(read_until(s, "LOG-PERIODIC DIPOLE ARRAY CALCULATIONS"));
    EXPECT_FALSE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    EXPECT_EQ(row_text(s.screen, 4).substr(0, 53), "Enter lowest frequency                           : 14");
    ASSERT_TRUE(send(s, "\b30\r"));  // the Ctrl-Z typed before the stop is in the answer
    EXPECT_TRUE(read_until(s, "Enter TAU"));
}

TEST(TerminalExit, a_resize_draws_the_screen_again_for_the_new_size) {
    PtySession s = started_run();
    resize(s, 30, 100);
    feed(s.screen, "\x1b[2J");  // some terminals lose the picture on a resize
    ASSERT_TRUE(read_until(s, "LOG-PERIODIC DIPOLE ARRAY CALCULATIONS"));
    EXPECT_EQ(row_text(s.screen, 4).substr(0, 53), "Enter lowest frequency                           : 14");
    EXPECT_EQ(row_text(s.screen, 4).substr(80), std::string(20, ' '));

    // A short, narrow terminal shows the first columns of a window of rows
    // that holds the cursor's row.
    resize(s, 4, 60);
    ASSERT_TRUE(
        read_until(s, [](const VtermScreen& v) { return row_text(v, 4).substr(0, 23) == "Enter highest frequency"; }));
    EXPECT_EQ(row_text(s.screen, 3).substr(0, 22), "Enter lowest frequency");
    EXPECT_EQ(cursor(s.screen).row, 4);

    ASSERT_TRUE(send(s, "30\r"));
    EXPECT_TRUE(read_until(s, "Enter TAU, 0.8 <= TAU < 1.0 (default .9 ) "));
}

}  // namespace
}  // namespace lpda
