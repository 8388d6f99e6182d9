// Whole runs of the dialog against recorded transcripts: for each recorded
// input, what the program writes to a redirected standard output must equal
// the recorded screen byte for byte, both when the dialog runs in-process and
// when the real program reads the input from a pipe and writes into another.
//
// tests/golden/<name>.in is the input exactly as given to standard input (LF
// ends a line in redirected input; the byte 3, Ctrl-C, is the break key).
// tests/golden/<name>.txt is the output with LF line ends, so that it reads
// as the screen the user sees; the real stream ends every line with CR LF, so
// each LF is turned into CR LF before comparing. The files keep the blank
// that trails every printed number, and a run ended by Ctrl-C ends in
// "*Break*" with no line end after it: editors must not strip either.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "console/errors/run_error.h"
#include "design/dialog_session.h"

extern char** environ;

namespace lpda {
namespace {

struct Transcript {
    const char* name;  // tests/golden/<name>.in and <name>.txt
    int status;        // the exit status that ends the run
};

const Transcript transcripts[] = {
    // 14, 30, Enter at TAU and SIGMA; Enter at the menu for the element
    // schedule; Ctrl-C at the menu.
    {"typical_run", 0},
    // X with every default kept, with 2 inches and with 3 inches: the report,
    // then the summary page that the recalculation prints at once.
    {"feeder_offered_spacing", 0},
    {"feeder_spacing_2in", 0},
    {"feeder_spacing_3in", 0},
    // abc at the lowest frequency (": " again), abc and 1E39 at TAU (nothing
    // in front of the new answer).
    {"refused_answers", 0},
    // Empty and 0 answers at both frequency prompts without a default.
    {"frequency_reentry", 0},
    // F again: both prompts show their defaults; empty answers keep them.
    {"second_f_command", 0},
    // ALPHA 20 gives SIGMA 6.868695E-02.
    {"alpha_entry", 0},
    // Q, 1 and ? show the menu again below, without a summary page.
    {"unknown_menu_answers", 0},
    // t, T, tau and Tx each ask for TAU.
    {"tau_command_spellings", 0},
    // X, the schedule without the feeder report; T .92, the schedule with
    // the report of that earlier X.
    {"schedule_after_feeder_match", 0},
    // A TAU of 1 divides by zero in the recalculation.
    {"tau_of_1_division_by_zero", 255},
    // The input ends while the TAU answer is being read.
    {"end_of_input", 255},
    // TAU .98 from 3 to 30 MHz: 121 rows; from row 100 on, the number
    // reaches past column 5 and the row goes on on the next line.
    {"more_than_30_elements", 0},
    // A highest frequency below the lowest: an element count below 0.5 and
    // no rows.
    {"no_elements", 0},
    // Element counts of exactly 10.5 (11 rows) and of the single two steps
    // below it (10 rows), both shown as 10.5.
    {"row_count_at_half", 0},
};

std::string read_golden(const std::string& name, const char* extension) {
    const std::string path = std::string(LPDA_GOLDEN_DIR) + "/" + name + extension;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string with_crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// Where two outputs part: the line number and both lines (without their line
// ends), or the end that one of them reaches first; empty when they are equal.
std::string first_difference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return {};
    std::size_t line = 1;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
        if (actual[i] == '\n') {
            ++line;
            start = i + 1;
        }
        ++i;
    }
    const auto line_of = [start](const std::string& s) {
        std::string text = s.substr(start, s.find('\n', start) - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return text;
    };
    return "line " + std::to_string(line) + " differs:\n  output:   \"" + line_of(actual) + "\"\n  recorded: \"" +
           line_of(expected) + "\"\n  (output " + std::to_string(actual.size()) + " bytes, recorded " +
           std::to_string(expected.size()) + " bytes)";
}

// Runs the program with `input` on a pipe as standard input and standard
// output on another pipe; gives its exit status (128 + signal when a signal
// ended it, -1 when it could not be started).
int run_program(const std::string& input, std::string& output) {
    // The input goes into the pipe whole before the program starts, so the
    // writing side never waits and the program meets the input's end; the
    // inputs are far smaller than what a pipe holds.
    if (input.size() > PIPE_BUF) return -1;
    int in[2];
    int out[2];
    if (pipe(in) != 0) return -1;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    const bool written = write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(in[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[0]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char program[] = LPDA_BINARY;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = written ? posix_spawn(&pid, program, &actions, nullptr, argv, environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(out[0]);

    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

TEST(DialogTranscript, in_memory_run_prints_the_recorded_screen_and_ends_with_its_status) {
    for (const Transcript& t : transcripts) {
        SCOPED_TRACE(t.name);
        const std::string input = read_golden(t.name, ".in");
        const std::string expected = with_crlf(read_golden(t.name, ".txt"));
        std::string out;
        const int status = run_dialog_in_memory({input, &out, false, false});
        EXPECT_EQ(status, t.status);
        EXPECT_TRUE(out == expected) << first_difference(out, expected);
    }
}

TEST(DialogTranscript, program_on_pipes_prints_the_recorded_screen_and_ends_with_its_status) {
    for (const Transcript& t : transcripts) {
        SCOPED_TRACE(t.name);
        const std::string input = read_golden(t.name, ".in");
        const std::string expected = with_crlf(read_golden(t.name, ".txt"));
        std::string out;
        const int status = run_program(input, out);
        EXPECT_EQ(status, t.status);
        EXPECT_TRUE(out == expected) << first_difference(out, expected);
    }
}

// An in-memory run may be given a budget of characters after which its
// input ends: the run goes on as if the input had been that short, and ends
// with the report of the end of the input at the next answer it reads.
TEST(DialogTranscript, in_memory_input_ends_once_the_run_has_put_its_budget_of_characters) {
    const std::string input = read_golden("typical_run", ".in");
    const std::string whole = with_crlf(read_golden("typical_run", ".txt"));
    const std::string first_prompt = "Enter lowest frequency                           : ";
    const std::string report = "\r\nUnprintable error in module ORBITS   at address 1F3A:";
    const std::size_t prompt_end = whole.find(first_prompt) + first_prompt.size();
    struct Case {
        std::size_t budget;
        std::size_t input_ends_at;  // where the output parts from the whole run; 0: it does not
    };
    for (const Case c : {Case{1, prompt_end}, Case{whole.size() / 2, 0}, Case{0, 0}, Case{1 << 20, 0}}) {
        SCOPED_TRACE(c.budget);
        std::string out;
        const int status =
            run_dialog_in_memory({.input = input, .output = &out, .input_ends_after_characters = c.budget});
        if (c.budget == 0 || c.budget > whole.size()) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(out == whole) << first_difference(out, whole);
            continue;
        }
        EXPECT_EQ(status, 255);
        EXPECT_EQ(run_state().last_error, error_input_past_end);
        const std::size_t cut = out.rfind(report);
        ASSERT_NE(cut, std::string::npos);
        EXPECT_GE(cut, c.budget);
        EXPECT_LT(cut, whole.size());
        if (c.input_ends_at != 0) {
            EXPECT_EQ(cut, c.input_ends_at);
        }
        EXPECT_EQ(out.substr(0, cut), whole.substr(0, cut));
    }
}

}  // namespace
}  // namespace lpda
