// The fewest bytes any renderer must send to a terminal to show a stretch of
// the dialog, worked out from the program's own stream output of the same
// keystrokes (the same characters in the same order, with CR LF line ends).
//
// How the minimum is counted:
//   - every character that changes a cell, one byte each; a blank that lands
//     on a blank cell costs nothing;
//   - a run of characters needs one CUP (in its shortest form: ESC [ H,
//     ESC [ r H, ESC [ r ; c H) unless it starts where the terminal cursor
//     already stands; a gap on the same row that is no longer than that CUP
//     is bridged by writing the cells again instead;
//   - the character after column 80 starts a new run on the next row: the
//     program emulates the 80-column wrap, so it cannot leave it to a
//     terminal that may be wider;
//   - one LF per line scrolled off the top of rows 1-24 (with a CUP first when
//     the cursor is not on row 24);
//   - one ED (ESC [ 2 J) per clear of the screen;
//   - one SGR per colour change: ESC [ 0 ; f ; b m when the terminal's colours
//     are unknown, ESC [ f m when only the foreground changes;
//   - where the program then waits for a key, the cursor placed on the edit
//     position (counted like the start of a run).
//   - for the start-up screen, the set-up that every run must send first:
//     the modes, the scroll region and the hidden cursor (terminal_bench.cpp).
// Not counted: cursor visibility and shape while editing, bells. The bench
// reports those of the program separately.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lpda {

struct ScreenChange {
    enum class Kind { clear, yellow } kind;  // clear_screen; text colour 14 from here on
    std::size_t offset;                      // before the stream byte at this offset
};

// For each mark (an offset into `stream`, ascending, where the program waits
// for a key), the minimum number of bytes from the start of the stream up to
// that wait. `changes` ascending by offset.
std::vector<std::size_t> minimum_bytes_at(std::string_view stream, const std::vector<ScreenChange>& changes,
                                          const std::vector<std::size_t>& marks);

}  // namespace lpda
