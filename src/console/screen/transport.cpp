// Where the screen model wrote.
#include "console/screen/transport.h"

namespace lpda {

// Marks whole rows as written, and on a scroll moves the marks up with their cells; the last row's
// mark stays put.
void touch_rows(int first_row, int last_row) {
    for (int row = first_row; row <= last_row; ++row) transport().touched[row - 1] = {1, screen_columns};
}

void scroll_touched() {
    auto& touched = transport().touched;
    for (int r = 0; r + 1 < text_window_rows; ++r) touched[r] = touched[r + 1];
    touched[text_window_rows - 1] = {1, screen_columns};
}

}  // namespace lpda
