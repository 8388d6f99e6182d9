// The view of an answer on a terminal whose output is redirected.
#include "console/input/stream_answer_view.h"

#include <algorithm>
#include <string>

#include "console/screen/cp437.h"
#include "console/terminal/host.h"
#include "console/terminal/locale_charset.h"

namespace lpda {

namespace {

struct EchoView {
    int cells = 79;         // cells the answer may use on its row
    int shown = 0;          // cells drawn from the answer's start
    int cursor = 0;         // cells from the answer's start to the terminal cursor
    bool row_open = false;  // a kept answer whose row is not yet ended
};

EchoView view;

bool copy_goes() { return host_streams().stream_may_be_shown; }

void move_left(std::string& out, int n) {
    if (n <= 0) return;
    out += "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += 'D';
}

// Back to the answer's start, blanks over what was drawn, back again.
void take_copy_away() {
    std::string out;
    move_left(out, view.cursor);
    out.append(static_cast<std::size_t>(view.shown), ' ');
    move_left(out, view.shown);
    if (!out.empty()) write_echo(out);
    view.shown = 0;
    view.cursor = 0;
}

}  // namespace

void echo_begin(int stream_column) {
    const int width = echo_columns();
    // Where the answer's first cell stands on the terminal's row.
    const int start = copy_goes() ? (stream_column - 1) % width + 1 : 1;
    view.cells = std::max(1, width - start);
    view.shown = 0;
    view.cursor = 0;
}

void echo_line(std::string_view text, int pos) {
    const int len = static_cast<int>(text.size());
    const int first = std::max(0, pos - (view.cells - 1));
    const int last = std::min(len, first + view.cells);
    std::string out;
    move_left(out, view.cursor);
    const bool utf8 = locale_is_utf8();
    for (int i = first; i < last; ++i) append_glyph(out, static_cast<unsigned char>(text[i]), utf8);
    const int drawn = last - first;
    if (drawn < view.shown) out.append(static_cast<std::size_t>(view.shown - drawn), ' ');
    const int at = std::max(drawn, view.shown);
    move_left(out, at - (pos - first));
    if (!out.empty()) write_echo(out);
    view.shown = drawn;
    view.cursor = pos - first;
    if (!copy_goes()) view.row_open = true;
}

void echo_answer_entered() {
    if (copy_goes()) {
        take_copy_away();
        return;
    }
    write_echo("\r\n");
    view.row_open = false;
}

void echo_answer_dropped() {
    if (copy_goes()) take_copy_away();
}

void echo_finish() {
    if (view.row_open) write_echo("\r\n");
    view = EchoView{};
}

void echo_bell() { write_echo("\a"); }

}  // namespace lpda
