// The fit rule, the separators and the tab rule of the print statements.
#include "console/screen/print.h"

#include <string>

#include "console/numbers/number_format.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"

namespace lpda {

namespace {

// An item that would end beyond column 80 starts on a new line, unless the
// cursor already stands in column 1.
void new_line_unless_it_fits(std::size_t length) {
    const int col = cursor_column();
    if (col + static_cast<int>(length) - 1 > screen_columns && col != 1) new_line();
}

void write_item(std::string_view text) {
    if (text.empty()) return;  // the empty text never triggers the fit rule
    new_line_unless_it_fits(text.size());
    put_text(text);
}

void next_zone() {
    const int col = cursor_column();
    const int target = col + zone_width - ((col - 1) % zone_width);
    if (target + zone_width - 1 <= screen_columns) {
        put_blanks(target - col);
    } else if (col != 1) {
        new_line();
    }
}

void apply_separator(Separator separator) {
    switch (separator) {
        case Separator::stay: break;
        case Separator::next_zone: next_zone(); break;
        case Separator::end_line: new_line(); break;
    }
}

}  // namespace

void print_text(std::string_view text, Separator separator) {
    PrintOperation operation;
    write_item(text);
    apply_separator(separator);
}

void print_number(float value, Separator separator) {
    PrintOperation operation;
    write_item(format_number(value));
    apply_separator(separator);
}

void print_tab(std::int16_t column) {
    PrintOperation operation;
    int n = column < 0 ? 0 : column;
    if (n > screen_columns) n %= screen_columns;
    const int target = n == 0 ? 1 : n;
    const int col = cursor_column();
    if (col <= target) {
        put_blanks(target - col);
    } else {
        new_line();
        put_blanks(target - 1);
    }
}

}  // namespace lpda
