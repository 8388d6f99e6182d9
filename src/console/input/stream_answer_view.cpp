// The view of an answer on a terminal whose output is redirected.
#include "console/input/stream_answer_view.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/input/input_part.h"
#include "console/keys/keyboard.h"
#include "console/screen/cp437.h"
#include "console/terminal/host.h"
#include "console/terminal/locale_charset.h"
#include "console/terminal/signals.h"

namespace lpda {

namespace {

EchoView& view() { return input_part().echo_view; }

bool copy_goes() { return host_streams().stream_may_be_shown; }

// How long the copy waits at most, for the reader to take the stream and for
// each of the terminal's reports of its cursor.
constexpr int stream_wait_ms = 500;
constexpr int report_wait_ms = 500;
constexpr int reports_asked = 3;

// The first copy of an answer is drawn only once the prompt in front of it is
// on the terminal: a key typed right after Enter (in the same burst, as a
// laggy link delivers them) would otherwise be drawn where the last answer
// stood, before the reader (tee) has written the prompt, which then lands
// behind it. The prompt is there once the reader has taken every byte of the
// stream and written them on (a report of the terminal's cursor, asked after
// that, comes back behind everything written to the terminal before it) and
// the report shows the cursor in the column where the answer starts. Both
// waits are bounded: a reader that does not read, or a stream shown
// elsewhere, costs a moment, not the copy.
void hold_until_prompt_shown() {
    view().prompt_unconfirmed = false;
    // A reader that has once not kept up is not waited for again until it has.
    bool& reader_keeps_up = input_part().reader_keeps_up;
    reader_keeps_up = wait_stream_taken(reader_keeps_up ? stream_wait_ms : 0);
    if (!reader_keeps_up) return;
    for (int asked = 0; asked < reports_asked; ++asked) {
        const std::optional<CursorReport> report = request_cursor_report(report_wait_ms);
        if (!report || report->col == view().start_col) return;
    }
}

void move_left(std::string& out, int n) {
    if (n <= 0) return;
    out += "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += 'D';
}

// What a signal that ends or stops the program sends the terminal, so that
// the shell's report starts a fresh row: past what is drawn of the answer,
// then a new line; nothing once a kept answer's row has been ended.
void update_way_out() {
    std::string out;
    if (copy_goes() || view().row_open) {
        const int right = view().shown - view().cursor;
        if (right > 0) out += "\x1b[" + std::to_string(right) + "C";
        out += "\r\n";
    }
    set_echo_way_out(out);
}

// Back to the answer's start, blanks over what was drawn, back again.
void take_copy_away() {
    std::string out;
    move_left(out, view().cursor);
    out.append(static_cast<std::size_t>(view().shown), ' ');
    move_left(out, view().shown);
    if (!out.empty()) write_echo(out);
    view().shown = 0;
    view().cursor = 0;
    update_way_out();
}

}  // namespace

void echo_begin(int stream_column) {
    const int width = echo_columns();
    // Where the answer's first cell stands on the terminal's row.
    const int start = copy_goes() ? (stream_column - 1) % width + 1 : 1;
    view().cells = std::max(1, width - start);
    view().shown = 0;
    view().cursor = 0;
    view().start_col = start;
    view().prompt_unconfirmed = copy_goes();
    update_way_out();
}

void echo_line(std::string_view text, int pos) {
    const int len = static_cast<int>(text.size());
    const int first = std::max(0, pos - (view().cells - 1));
    const int last = std::min(len, first + view().cells);
    std::string out;
    move_left(out, view().cursor);
    const bool utf8 = locale_is_utf8();
    for (int i = first; i < last; ++i) append_glyph(out, static_cast<unsigned char>(text[i]), utf8);
    const int drawn = last - first;
    if (drawn < view().shown) out.append(static_cast<std::size_t>(view().shown - drawn), ' ');
    const int at = std::max(drawn, view().shown);
    move_left(out, at - (pos - first));
    if (!out.empty()) {
        if (view().prompt_unconfirmed) hold_until_prompt_shown();
        write_echo(out);
    }
    view().shown = drawn;
    view().cursor = pos - first;
    if (!copy_goes()) view().row_open = true;
    update_way_out();
}

void echo_answer_entered() {
    if (copy_goes()) {
        take_copy_away();
        return;
    }
    write_echo("\r\n");
    view().row_open = false;
    update_way_out();
}

void echo_answer_dropped() {
    if (copy_goes()) take_copy_away();
}

void echo_finish() {
    if (view().row_open) write_echo("\r\n");
    view() = EchoView{};
    set_echo_way_out("");
}

void echo_bell() { write_echo("\a"); }

}  // namespace lpda
