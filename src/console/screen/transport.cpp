// The one transport record.
#include "console/screen/transport.h"

#include <utility>

namespace lpda {

void reset_transport() {
    Transport& t = transport();
    // The buffers keep their storage from one run to the next, so that a run
    // frees what it allocates (the fuzz targets' leak check runs an input a
    // second time whenever the two counts differ).
    std::string bytes = std::move(t.stream_bytes);
    std::vector<ScreenEvent> events = std::move(t.events);
    bytes.clear();
    events.clear();
    t = Transport{};
    t.stream_bytes = std::move(bytes);
    t.events = std::move(events);
}

void touch_rows(int first_row, int last_row) {
    Transport& t = transport();
    for (int row = first_row; row <= last_row; ++row) {
        t.touched[row - 1] = {1, screen_columns};
        t.touched_rows |= std::uint32_t{1} << (row - 1);
    }
}

void scroll_touched() {
    Transport& t = transport();
    for (int r = 0; r + 1 < text_window_rows; ++r) t.touched[r] = t.touched[r + 1];
    t.touched[text_window_rows - 1] = {1, screen_columns};
    // Rows 2 to 24 become rows 1 to 23; row 24 is new; row 25 stays.
    constexpr std::uint32_t window = (std::uint32_t{1} << text_window_rows) - 1;
    const std::uint32_t stays = t.touched_rows & ~window;
    t.touched_rows = stays | ((t.touched_rows & window) >> 1) | (std::uint32_t{1} << (text_window_rows - 1));
}

}  // namespace lpda
