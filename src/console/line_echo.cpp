// The one-line view of an answer on a terminal whose output is redirected.
#include "console/line_echo.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/host_terminal.h"

namespace lpda {

namespace {

// The view keeps the cursor inside one row of this many cells.
constexpr int echo_width = 79;

bool line_open = false;  // an answer is shown and its line not yet ended

}  // namespace


void echo_line(std::string_view text, int pos) {
    const int len = static_cast<int>(text.size());
    const int first = pos >= echo_width ? pos - echo_width + 1 : 0;
    const int last = std::min(len, first + echo_width);
    std::string out = "\r";
    const bool utf8 = locale_is_utf8();
    for (int i = first; i < last; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch >= 32 && ch < 127) out.push_back(static_cast<char>(ch));
        else if (utf8) out += cp437_utf8(ch);
        else out.push_back('?');
    }
    out += "\x1b[K\r";
    if (pos - first > 0) out += "\x1b[" + std::to_string(pos - first) + "C";
    write_echo(out);
    line_open = true;
}

void echo_new_line() {
    write_echo("\r\n");
    line_open = false;
}

void echo_finish() {
    if (line_open) echo_new_line();
}

void echo_bell() { write_echo("\a"); }

}  // namespace lpda
