// Tests of line input: the input prompt, the answer's row, the values and
// texts taken from an answer, and the exact layout of a refused answer
// ("Redo from start", with Overflow or Type mismatch before it).
#include "console/input/line_input.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/errors/run_error.h"
#include "console/run/console_session.h"
#include "console/run/run_end.h"
#include "console/screen/screen.h"
#include "support/in_memory_run.h"
#include "support/screen_rows.h"

namespace lpda {
namespace {

// Each test hands a scripted input to an in-memory run, calls input_number() or input_line() as a
// program would, and compares the value returned with the bytes or screen rows left behind.
// start() must come first, because it sets up the run and writes the question that stands before
// the answer. After that a test reads the redirected output through stream(), the rows and cursor
// of the screen, or, where the run itself ends, out_ directly. All of them look at the one run_ of
// the fixture, so a second start() in a test replaces what the first one left.
class LineInput : public ::testing::Test {
  protected:
    // Runs after stream() too, so a test may stop the console twice; tests that look only at the
    // screen rely on this call.
    void TearDown() override { stop_console(); }

    // A run whose answers come from a redirected input and whose output is
    // a stream, unless told otherwise; the question is written first.
    void start(std::string input, std::string_view question, bool stdin_console = false, bool stdout_console = false) {
        start_run(run_, std::move(input), stdin_console, stdout_console);
        put_text(question);
    }

    // What the stream holds once the run is over.
    const std::string& stream() {
        // The console is stopped before the output is handed out, so a test has to finish its
        // input calls first.
        stop_console();
        return out_;
    }

    InMemoryRun run_;
    // Both references point into run_, which therefore has to be declared before them.
    std::string& out_ = run_.output;
    std::string& echo_ = run_.echo;
};

struct NumberCase {
    const char* what;
    std::string prompt;
    std::string answers;
    // Compared exactly, so the wanted values are ones a float holds without rounding, such as
    // 12.5.
    float want;
    std::string stream;  // behind the question "TAU"
};

TEST_F(LineInput, number_answers_are_taken_or_refused_with_exactly_this_layout) {
    const std::vector<NumberCase> cases = {
        {"an empty answer gives 0", "", "\r", 0.0f, "\r\n"},
        {"spaces only give 0", "", "   \r", 0.0f, "   \r\n"},
        {"spaces around a number", "", "  12.5  \r", 12.5f, "  12.5  \r\n"},
        {"letters", "", "abc\r5\r", 5.0f, "abc\r\n\r\nRedo from start\r\n5\r\n"},
        {"a comma", "", "1,2\r5\r", 5.0f, "1,2\r\n\r\nRedo from start\r\n5\r\n"},
        {"too large", "", "1E39\r5\r", 5.0f, "1E39\r\n\r\nOverflow\r\nRedo from start\r\n5\r\n"},
        {"a suffix that does not suit", "", "12.0%\r5\r", 5.0f,
         "12.0%\r\n\r\nType mismatch\r\nRedo from start\r\n5\r\n"},
        {"the input prompt again", ": ", "abc\r5\r", 5.0f, ": abc\r\n\r\nRedo from start\r\n: 5\r\n"},
        {"two refusals in a row", ") : ", "x\r1E39\r7\r", 7.0f,
         ") : x\r\n\r\nRedo from start\r\n) : 1E39\r\n\r\nOverflow\r\nRedo from start\r\n) : 7\r\n"},
    };
    // A refused answer makes input_number() ask again within the same call, so those cases script
    // a further answer. With "abc\r5\r" the first line is refused and 5 is returned. 1E39 is
    // beyond the largest float, about 3.4E38, hence Overflow.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.answers, "TAU ");
        EXPECT_EQ(input_number(c.prompt, false), c.want);
        EXPECT_EQ(stream(), "TAU " + c.stream);
    }
}

TEST_F(LineInput, the_question_mark_follows_the_input_prompt) {
    start("abc\r1\r", "N");
    EXPECT_EQ(input_number("): ", true), 1.0f);
    EXPECT_EQ(stream(), "N): ? abc\r\n\r\nRedo from start\r\n): ? 1\r\n");
}

struct TextCase {
    std::string answer;
    // Not looked at when refused is true; the test then expects the second answer, "ok".
    std::string want;
    bool refused;
};

TEST_F(LineInput, text_answers_are_one_item_without_surrounding_spaces_or_in_double_quotes) {
    const std::vector<TextCase> cases = {
        {"", "", false},         {" t", "t", false},        {"t  ", "t", false},
        {"a b", "a b", false},   {"\"t,x\"", "t,x", false}, {"\" t \"  ", " t ", false},
        {"\"t,x", "t,x", false}, {"t\"x", "t\"x", false},   {"t,x", "", true},
        {"t,", "", true},        {"\"t\"x", "", true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.answer);
        // Every case gets the spare answer "ok". An accepted first answer leaves it unread, and
        // the stream comparison shows that it was not echoed either.
        start(c.answer + "\rok\r", "Command");
        const std::string got = input_line("", true);
        if (c.refused) {
            EXPECT_EQ(got, "ok");
            EXPECT_EQ(stream(), "Command? " + c.answer + "\r\n\r\nRedo from start\r\n? ok\r\n");
        } else {
            EXPECT_EQ(got, c.want);
            EXPECT_EQ(stream(), "Command? " + c.answer + "\r\n");
        }
    }
}

TEST_F(LineInput, on_the_screen_a_refused_answer_leaves_an_empty_row_and_the_new_answer_starts_in_column_1) {
    start("abc\r5\r", "TAU ", /*stdin_console=*/true, /*stdout_console=*/true);
    EXPECT_EQ(input_number("", false), 5.0f);
    EXPECT_EQ(screen_row(1), padded("TAU abc"));
    EXPECT_EQ(screen_row(2), padded(""));
    EXPECT_EQ(screen_row(3), padded("Redo from start"));
    EXPECT_EQ(screen_row(4), padded("5"));
    EXPECT_EQ(console().row, 5);
    EXPECT_EQ(console().col, 1);

    // The longer report moves everything down: Overflow takes row 3, so the new answer stands in
    // row 5 instead of row 4.
    start("1E39\r5\r", "LENGTH", /*stdin_console=*/true, /*stdout_console=*/true);
    EXPECT_EQ(input_number(": ", false), 5.0f);
    EXPECT_EQ(screen_row(1), padded("LENGTH: 1E39"));
    EXPECT_EQ(screen_row(2), padded(""));
    EXPECT_EQ(screen_row(3), padded("Overflow"));
    EXPECT_EQ(screen_row(4), padded("Redo from start"));
    EXPECT_EQ(screen_row(5), padded(": 5"));
}

TEST_F(LineInput, an_answer_ending_in_column_80_is_followed_by_an_empty_row) {
    // 75 columns of question and 5 digits fill row 1 exactly. The cursor has already gone on to
    // row 2 when the answer's line end comes, which takes it to row 3.
    start("12345\r", std::string(75, 'Q'), /*stdin_console=*/true, /*stdout_console=*/true);
    EXPECT_EQ(input_number("", false), 12345.0f);
    EXPECT_EQ(screen_row(1), std::string(75, 'Q') + "12345");
    EXPECT_EQ(screen_row(2), padded(""));
    EXPECT_EQ(console().row, 3);
    EXPECT_EQ(console().col, 1);

    // One column short: the next row follows directly.
    start("1234\r", std::string(75, 'Q'), /*stdin_console=*/true, /*stdout_console=*/true);
    EXPECT_EQ(input_number("", false), 1234.0f);
    EXPECT_EQ(console().row, 2);
    EXPECT_EQ(console().col, 1);
}

TEST_F(LineInput, with_output_redirected_the_terminal_showing_the_answer_moves_on_too) {
    start("12\r", "N: ", /*stdin_console=*/true, /*stdout_console=*/false);
    EXPECT_EQ(input_number("", false), 12.0f);
    EXPECT_EQ(stream(), "N: 12\r\n");
    // With fewer than two bytes, size() - 2 would wrap round and substr() would throw, so the test
    // stops here instead.
    ASSERT_GE(echo_.size(), 2u);
    EXPECT_EQ(echo_.substr(echo_.size() - 2), "\r\n");
}

TEST_F(LineInput, a_break_leaves_the_prompt_followed_directly_by_break_as_the_last_bytes_of_the_stream) {
    // The 12 typed before Ctrl-C is missing from the expected stream: an answer that is broken off
    // leaves nothing behind the prompt.
    start("abc\r12\x03", "TAU");
    EXPECT_EQ(run_to_end([] {
                  (void)input_number(": ", false);
                  // Reached only if input_number() comes back instead of ending the run.
                  ADD_FAILURE() << "input_number returned";
              }),
              0);
    EXPECT_EQ(out_, "TAU: abc\r\n\r\nRedo from start\r\n: *Break*");
}

TEST_F(LineInput, the_end_of_redirected_input_ends_the_run_with_the_report_and_status_255) {
    // One refused answer is all there is, so the end of input is met at the second prompt.
    start("abc\r", "TAU");
    EXPECT_EQ(run_to_end([] {
                  (void)input_number(": ", false);
                  ADD_FAILURE() << "input_number returned";
              }),
              255);
    // The address is matched by pattern because its digits are not fixed; regex_match() still
    // requires the whole output to fit, with nothing before or after.
    EXPECT_TRUE(std::regex_match(out_, std::regex("TAU: abc\r\n\r\nRedo from start\r\n: \r\n"
                                                  "Unprintable error in module ORBITS   at address "
                                                  "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << testing::PrintToString(out_);
}

}  // namespace
}  // namespace lpda
