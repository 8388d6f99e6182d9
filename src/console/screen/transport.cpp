// The one transport record.
#include "console/screen/transport.h"

#include <utility>

namespace lpda {

void reset_transport() {
    Transport& t = transport();
    // A new record, except the buffers: they keep their storage from one
    // run to the next, so that a run frees what it allocates (the fuzz
    // targets' leak check runs an input a second time whenever the two
    // counts differ).
    std::string bytes = std::move(t.stream_bytes);
    std::vector<ScreenEvent> events = std::move(t.events);
    bytes.clear();
    events.clear();
    t = Transport{};
    t.stream_bytes = std::move(bytes);
    t.events = std::move(events);
}

void touch_rows(int first_row, int last_row) {
    for (int row = first_row; row <= last_row; ++row) transport().touched[row - 1] = {1, screen_columns};
}

void scroll_touched() {
    auto& touched = transport().touched;
    for (int r = 0; r + 1 < text_window_rows; ++r) touched[r] = touched[r + 1];
    touched[text_window_rows - 1] = {1, screen_columns};
}

}  // namespace lpda
