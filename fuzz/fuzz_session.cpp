// Fuzz target: whole runs of the dialog over arbitrary redirected input.
//
// The input: byte 0 picks the output (bit 0: a terminal screen instead of a
// stream) and the terminal's size; the rest is the standard input. The
// dialog has no way out but a break key, a run-time error or the end of the
// input while an answer is read, so every run must come back with status 0
// after "*Break*" or 255 after a report line, and the end of the output (or
// of the screen) must show which.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/errors/run_error.h"
#include "console/run/console_session.h"
#include "console/run/session.h"
#include "console/screen/screen.h"
#include "design/dialog_session.h"
#include "fuzz_check.h"

namespace lpda {
namespace {

// Long enough for a few rounds of the menu; an answer that asks for a
// schedule of thousands of rows still runs within the time limit.
constexpr std::size_t longest_input = 512;
// Once a run has put this many characters on the screen or the stream its
// input ends (the run then ends with the end of the input, error 62, unless
// the page being shown ends it otherwise). A few keys can ask for a schedule
// of a thousand rows and then show it again at every Enter; a run like that
// takes a hundred times as long as the rest and, after its first pages,
// only repeats itself.
constexpr std::size_t characters_before_input_ends = 16 * 1024;

struct TerminalSize {
    int rows;
    int cols;
};
constexpr std::array<TerminalSize, 4> terminal_sizes{{{25, 80}, {24, 80}, {10, 40}, {50, 132}}};

constexpr std::string_view break_text = "*Break*";

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool is_hex_digit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

// The codes a run may end with: those of the arithmetic and the end of the
// input. Type mismatch belongs to the conversion of an answer, which asks
// again instead of ending the run.
bool is_run_ending_error(int code) {
    return code == error_illegal_function_call || code == error_overflow || code == error_division_by_zero ||
           code == error_input_past_end;
}

// "<message> in module ORBITS   at address 1F3A:hhhh"
bool is_report_line(std::string_view line, int code) {
    const std::string head = message_text(code) + " in module ORBITS   at address 1F3A:";
    if (line.size() != head.size() + 4 || line.substr(0, head.size()) != head) return false;
    for (char ch : line.substr(head.size())) {
        if (!is_hex_digit(ch)) return false;
    }
    return true;
}

void check_stream_end(const std::string& out, int status) {
    if (status == 0) {
        fuzz_require(ends_with(out, break_text), "a run with status 0 does not end with *Break*");
        return;
    }
    fuzz_require(ends_with(out, "\r\n"), "a run with status 255 does not end its report line");
    const std::string_view body(out.data(), out.size() - 2);
    const std::size_t line_start = body.rfind("\r\n");
    fuzz_require(line_start != std::string_view::npos, "the report line does not begin on a line of its own");
    const std::string_view line = body.substr(line_start + 2);
    if (!is_report_line(line, run_state().last_error)) {
        std::fprintf(stderr, "last line: \"%.*s\"\n", static_cast<int>(line.size()), line.data());
        fuzz_fail("a run with status 255 does not end with the report of its error");
    }
}

std::string row_text(int row) {
    std::string s;
    for (const Cell& cell : console().cells[row - 1]) s.push_back(static_cast<char>(cell.ch));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void check_screen_end(int status) {
    const Console& c = console();
    const int cursor = (c.row - 1) * screen_columns + (c.col - 1);
    if (status == 0) {
        fuzz_require(cursor >= static_cast<int>(break_text.size()), "*Break* does not stand before the cursor");
        const int first = cursor - static_cast<int>(break_text.size());
        for (std::size_t i = 0; i < break_text.size(); ++i) {
            const int cell = first + static_cast<int>(i);
            fuzz_require(
                c.cells[cell / screen_columns][cell % screen_columns].ch == static_cast<unsigned char>(break_text[i]),
                "a run with status 0 does not leave *Break* before the cursor");
        }
        return;
    }
    fuzz_require(c.col == 1 && c.row >= 2, "the report line was not ended");
    const std::string line = row_text(c.row - 1);
    if (!is_report_line(line, run_state().last_error)) {
        std::fprintf(stderr, "report row: \"%s\"\n", line.c_str());
        fuzz_fail("a run with status 255 does not leave the report of its error above the cursor");
    }
}

}  // namespace
}  // namespace lpda

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lpda;
    if (size < 1 || size > longest_input + 1) return 0;
    const bool screen_output = (data[0] & 1) != 0;
    const TerminalSize terminal = terminal_sizes[(data[0] >> 1) & 3];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    // Kept from one input to the next with its storage: fresh memory for
    // every input costs the sanitizer's allocator a page fault a page.
    static std::string out;
    out.clear();
    const int status = run_dialog_in_memory({.input = input,
                                             .output = &out,
                                             .stdout_console = screen_output,
                                             .rows = terminal.rows,
                                             .cols = terminal.cols,
                                             .input_ends_after_characters = characters_before_input_ends});

    fuzz_require(status == 0 || status == 255, "the run ended with a status other than 0 or 255");
    const int code = run_state().last_error;
    if (status == 0) {
        fuzz_require(code != 0 && !is_run_ending_error(code), "a run with status 0 was not ended by a break");
    } else {
        fuzz_require(is_run_ending_error(code), "a run with status 255 ended with an unexpected error code");
    }
    if (screen_output) {
        check_screen_end(status);
    } else {
        check_stream_end(out, status);
    }
    end_session();  // what the run allocated is freed with the input
    return 0;
}
