// What the host terminal is known to show and do: its size and abilities,
// the cells it shows of the screen, its cursor, colours and modes. The
// renderer keeps it as it writes, so that it sends only what changes.
#pragma once

#include <cstddef>

#include "console/screen/cells.h"

namespace lpda {

struct KnownTerminal {
    int rows = screen_rows;  // the host terminal's size
    int cols = screen_columns;
    bool utf8 = true;            // glyphs as UTF-8, else '?'
    bool linux_console = false;  // its own cursor-shape sequence
    // The terminal fills erased cells in the current background colour. When
    // it does not (or is not known to), erasing is done in the terminal's
    // default colours and every blank the screen shows is written out.
    bool background_colour_erase = true;
    // The terminal description's switch of the keypad to the keys it lists
    // (smkx) and back (rmkx); empty where it has none. Kept in place, not in
    // strings, so that a signal handler can send them.
    static constexpr std::size_t keypad_switch_size = 32;
    char keypad_transmit[keypad_switch_size] = {};
    char keypad_local[keypad_switch_size] = {};

    ScreenCells shown{};       // what the terminal shows of the screen
    bool shown_valid = false;  // false: repaint everything
    int top = 1;               // screen row shown on terminal row 1
    int left = 1;              // screen column shown on terminal column 1
    bool region_set = false;

    int cur_row = 0;  // terminal cursor, when known
    int cur_col = 0;
    bool cur_known = false;
    int sgr_fg = -1;  // colours the terminal writes with, -1 unknown
    int sgr_bg = -1;
    bool cursor_visible = true;  // as far as the program knows
    int shape = -1;              // 0 underline, 1 block, -1 unknown/default
};

}  // namespace lpda
