// Fuzz target: arbitrary byte streams as the keys of one answer after
// another, typed on a terminal (decoded by the key decoder) or read from a
// redirected input, with the answer shown on the screen model.
//
// The input: byte 0 picks the way the keys come (bit 0: a terminal's keys,
// else a redirected input), where the output goes (bit 1: a stream, else the
// screen) and the terminal's size (bits 2 and 3); byte 1 the row of the first
// answer; bytes 2 to 5 the lengths of the prompts written in front of the
// answers in turn (80 leaves the cursor in the pending-wrap column, more
// wraps the prompt); the rest are the keys.
//
// The keys left after `most_answers` answers are not read.
//
// The check after every answer. The screen cannot be read while the editor
// runs, so it is judged when the editor returns, as a whole. Before each
// call every cell from the cursor to the end of row 24 is blank (a fresh
// screen, or the cells behind the last answer after a new line), and the
// harness keeps a copy of all cells. On Enter the editor leaves the cursor
// behind the answer's last character and never in the pending-wrap column,
// so the answer's first cell lies the answer's length before the cursor;
// that cell must be the start cell moved up by whole rows (the lines the text
// window scrolled, k of them), and then every cell of rows 1 to 24 is known:
// the copy moved up k rows in front of the answer, the answer's characters,
// blanks behind it, all in the colours the harness never changes (the check
// compares whole cells, colours included). Row 25 never changes. Any misplaced, stale or missing
// character, a wrong scroll count or a cursor off the answer's end breaks
// that picture. The answer itself must also equal what an independent model
// of the key table makes of the same keys (editor_model.h), which holds the
// 255-character limit, the 16-character groups and the edit position's moves
// to account; and the library is built with the standard library's bounds
// checks, so an edit position outside the text stops the run where it is used.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/errors/run_error.h"
#include "console/input/line_editor.h"
#include "console/run/console_session.h"
#include "console/run/run_end.h"
#include "console/run/session.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/terminal/output.h"
#include "fuzz_check.h"
#include "support/editor_model.h"

namespace lpda {
namespace {

constexpr std::size_t header_size = 6;
constexpr std::size_t longest_input = 2048;
// An input's keys are read as this many answers at most. Past a few dozen
// the window has scrolled through many times over and each answer repeats
// what the fuzzer has seen; inputs of hundreds of short answers (a 10-row
// terminal draws itself again at each) took fifty times as long as the rest.
constexpr int most_answers = 32;
constexpr int window_cells = text_window_rows * screen_columns;

struct TerminalSize {
    int rows;
    int cols;
};
constexpr std::array<TerminalSize, 4> terminal_sizes{{{25, 80}, {24, 80}, {10, 40}, {50, 132}}};

int cell_index(int row, int col) { return (row - 1) * screen_columns + (col - 1); }

void report_screen(const ScreenCells& before, const std::string& text, int start_before, int start_after) {
    std::fprintf(stderr, "answer (%zu): \"%s\"\nstart cell before %d, after %d\n", text.size(), text.c_str(),
                 start_before, start_after);
    for (int r = 0; r < screen_rows; ++r) {
        std::string a;
        std::string b;
        for (int c = 0; c < screen_columns; ++c) {
            a.push_back(static_cast<char>(before[r][c].ch));
            b.push_back(static_cast<char>(console().cells[r][c].ch));
        }
        std::fprintf(stderr, "%2d before |%s|\n   after  |%s|\n", r + 1, a.c_str(), b.c_str());
    }
}

// The cells of rows 1 to 24 as they must stand after the answer: the copy
// moved up by `scrolled` rows in front of the answer, the answer's
// characters, blanks behind it; every cell in the colours the harness never
// changes.
void expected_window(ScreenCells& expected, const ScreenCells& before, int scrolled, int start,
                     const std::string& text) {
    expected = ScreenCells{};
    const int shift = scrolled * screen_columns;
    for (int r = 0; r < text_window_rows; ++r) {
        const int first = r * screen_columns;
        if (first + screen_columns <= start && r + scrolled < text_window_rows) {
            expected[r] = before[r + scrolled];
            continue;
        }
        for (int i = first; i < first + screen_columns && i < start; ++i) {
            const int from = i + shift;
            if (from < window_cells)
                expected[r][i % screen_columns] = before[from / screen_columns][from % screen_columns];
        }
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int i = start + static_cast<int>(k);
        expected[i / screen_columns][i % screen_columns].ch = static_cast<unsigned char>(text[k]);
    }
}

// Whether rows 1 to 24 stand as expected_window has them, compared a range
// at a time: the cells moved up in front of the answer, the cells blanked
// there by the scroll, the answer, the blanks behind it.
bool window_as_expected(const ScreenCells& before, int scrolled, int start, const std::string& text) {
    static const ScreenCells blank{};
    const Cell* old = before[0].data();
    const Cell* none = blank[0].data();
    // Cells first.. of the console, in reading order, against `count` cells from `want`.
    const auto same = [](int first, const Cell* want, int count) {
        while (count > 0) {
            const int col = first % screen_columns;
            const int part = std::min(count, screen_columns - col);
            const Cell* now = &console().cells[static_cast<std::size_t>(first / screen_columns)][col];
            if (std::memcmp(now, want, sizeof(Cell) * static_cast<std::size_t>(part)) != 0) return false;
            first += part;
            want += part;
            count -= part;
        }
        return true;
    };
    const int shift = scrolled * screen_columns;
    const int kept = std::max(0, std::min(start, window_cells - shift));
    if (!same(0, old + shift, kept) || !same(kept, none + kept, start - kept)) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int i = start + static_cast<int>(k);
        const Cell& now = console().cells[static_cast<std::size_t>(i / screen_columns)][i % screen_columns];
        if (!(now == Cell{static_cast<unsigned char>(text[k])})) return false;
    }
    const int behind = start + static_cast<int>(text.size());
    return same(behind, none + behind, window_cells - behind);
}

void check_screen(const ScreenCells& before, int row_before, int col_before, const std::string& text) {
    const Console& c = console();
    fuzz_require(c.row >= 1 && c.row <= text_window_rows, "the cursor left the text window");
    fuzz_require(c.col >= 1 && c.col <= screen_columns, "the editor left the cursor in the pending-wrap column");
    const int len = static_cast<int>(text.size());
    const int start_before = cell_index(row_before, col_before);
    const int start_after = cell_index(c.row, c.col) - len;
    const int moved = start_before - start_after;
    if (start_after < 0 || moved < 0 || moved % screen_columns != 0) {
        report_screen(before, text, start_before, start_after);
        fuzz_fail("the cursor does not stand behind the answer's last character");
    }
    // A few comparisons of the window in the usual case; the whole expected
    // window is made, and the cell that differs looked for, only to report it.
    if (!window_as_expected(before, moved / screen_columns, start_after, text)) {
        static ScreenCells expected;  // not on the stack, as the screen before the answer
        expected_window(expected, before, moved / screen_columns, start_after, text);
        for (int i = 0; i < window_cells; ++i) {
            const Cell& want = expected[i / screen_columns][i % screen_columns];
            const Cell& got = c.cells[i / screen_columns][i % screen_columns];
            if (got == want) continue;
            std::fprintf(stderr, "cell row %d column %d holds %d (colours %d on %d), expected %d (%d on %d)\n",
                         i / screen_columns + 1, i % screen_columns + 1, got.ch, got.fg, got.bg, want.ch, want.fg,
                         want.bg);
            break;
        }
        report_screen(before, text, start_before, start_after);
        fuzz_fail("the screen cells do not hold the answer where it was typed");
    }
    fuzz_require(c.cells[screen_rows - 1] == before[screen_rows - 1], "the editor changed row 25");
}

// In one batch: the terminal is brought in step once, not once a character.
void put_repeated(unsigned char ch, int count) {
    SingleUpdate batch;
    for (int i = 0; i < count; ++i) put_char(ch);
}

}  // namespace
}  // namespace lpda

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lpda;
    if (size < header_size || size > longest_input) return 0;
    const bool keys_from_terminal = (data[0] & 1) != 0;
    const bool screen_output = (data[0] & 2) == 0;
    const TerminalSize terminal = terminal_sizes[(data[0] >> 2) & 3];
    const int first_row = data[1] % text_window_rows + 1;
    const std::string_view input(reinterpret_cast<const char*>(data + header_size), size - header_size);

    const std::vector<ModelKey> keys = keys_from_terminal ? terminal_keys(input) : redirected_keys(input);
    std::size_t next_key = 0;

    // Kept from one input to the next with their storage: fresh memory for
    // every input costs the sanitizer's allocator a page fault a page.
    static std::string output;
    static std::string echo;
    output.clear();
    echo.clear();
    start_in_memory_console({input, &output, keys_from_terminal, screen_output, terminal.rows, terminal.cols, &echo});

    // The first update draws the whole screen; while it is blank that costs
    // next to nothing.
    flush_output();

    // Rows above the first answer, each with its own letter in column 1, so
    // that a scroll shows in the check: one letter is as telling as a full
    // row, and far cheaper to draw.
    {
        SingleUpdate batch;
        for (int r = 1; r < first_row; ++r) {
            put_char(static_cast<unsigned char>('a' + (r - 1) % 26));
            new_line();
        }
    }

    // The screen before each answer; kept here, not on the stack, where the
    // sanitizer would mark and clear its 8 000 bytes for every answer.
    static ScreenCells before;
    for (int answer = 0; answer < most_answers; ++answer) {
        {
            // The new line behind the last answer and the next prompt reach
            // the terminal in one update.
            SingleUpdate batch;
            if (answer > 0) new_line();
            put_repeated(static_cast<unsigned char>('A' + answer % 26), data[2 + answer % 4] % 100);
        }
        console().cells.copy_to(before);
        const int row_before = console().row;
        const int col_before = console().col;
        output.clear();
        echo.clear();

        const ModelAnswer expected = model_edit_line(keys, next_key, keys_from_terminal);
        std::string text;
        bool entered = false;
        const int status = run_to_end([&] {
            text = edit_line();
            entered = true;
        });
        if (!entered) {
            if (expected.end == ModelAnswer::End::brk) {
                fuzz_require(status == 0 && run_state().last_error != 0,
                             "a break key did not end the run with status 0");
            } else {
                fuzz_require(expected.end == ModelAnswer::End::input_end,
                             "the run ended although the answer was complete");
                fuzz_require(status == 255 && run_state().last_error == error_input_past_end,
                             "the end of the input did not end the run with error 62");
            }
            end_session();
            return 0;
        }
        fuzz_require(expected.end == ModelAnswer::End::enter, "the editor returned an answer before Enter");
        fuzz_require(text.size() <= static_cast<std::size_t>(max_answer_length),
                     "the answer is longer than 255 characters");
        fuzz_require(text.find('\0') == std::string::npos, "a byte 0 entered the answer");
        if (text != expected.text) {
            std::fprintf(stderr, "answer   \"%s\"\nexpected \"%s\"\n", text.c_str(), expected.text.c_str());
            fuzz_fail("the answer is not what the key table makes of the keys");
        }
        if (screen_output) {
            check_screen(before, row_before, col_before, text);
        } else {
            // A redirected output gets the answer once, when it is complete.
            fuzz_require(output == text, "the stream did not get the answer, once, on Enter");
        }
    }
    stop_console();  // the run is still going: the keys left are not read
    end_session();   // what the run allocated is freed with the input
    return 0;
}
