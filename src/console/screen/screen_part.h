// What the screen layer keeps for a run: the screen (the console record),
// the transport to the host, and the output batches open.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "console/errors/errors_part.h"
#include "console/screen/cells.h"

namespace lpda {

enum class Destination { terminal, stream };

enum class CursorShape { underline, block };

struct Console {
    ScreenRows cells{};  // [row-1][column-1]
    int row = 1;         // 1..24
    int col = 1;         // 1..81, 81 = pending wrap
    int fg = 7;
    int bg = 0;
    Destination destination = Destination::stream;
    int stream_col = 1;
    // The cursor's shape while the line editor waits: underline to
    // overwrite, block to insert.
    CursorShape cursor_shape = CursorShape::underline;
};

// The columns of one screen row written since the terminal was last brought
// in step; none while first > last.
struct TouchedColumns {
    int first = screen_columns + 1;
    int last = 0;
};

// The output's way to the host: what the console has produced and not yet
// sent (the stream's bytes, the screen events, the bells) and whether the
// terminal is to show its cursor. The screen model and the answer's views add
// to it; the terminal layer sends it (and keeps, apart, what the host
// terminal is known to show). The console record holds only what the user
// sees.
struct Transport {
    // From the start of a run to its end output is sent; before and after it
    // is dropped.
    bool sending = false;
    std::string stream_bytes;         // stream output not yet written
    std::vector<ScreenEvent> events;  // screen events not yet rendered
    // Where the screen model wrote, row by row: the renderer looks for
    // changed cells there alone, as curses keeps each line's first and last
    // changed character. A repaint looks everywhere.
    std::array<TouchedColumns, screen_rows> touched{};
    int pending_bells = 0;  // bells to sound at the next rendering
    // The terminal cursor is shown only while the line editor waits.
    bool cursor_shown = false;
    // Characters put on the screen or the stream since the run began (an
    // in-memory run's input may end after so many).
    std::size_t characters_put = 0;
};

// How many batches and operations are open (an operation counts as both),
// and the exceptions under way when the outermost opened. An operation
// opens for every character, so opening and closing one inside another is
// done here, inline; the rest in output_batch.cpp.
struct OpenOutput {
    int batches = 0;
    int operations = 0;
    int exceptions_at_outermost = 0;
};

// What the way to the top of the run closed without sending: an operation, a
// batch, or nothing.
enum class HeldOutput { none, batch, operation };

struct ScreenPart : ErrorsPart {
    Console console;
    Transport transport;
    OpenOutput open_output;
    HeldOutput held = HeldOutput::none;

    // The session's output, which a batch or an operation that closes hands
    // its update to: the terminal layer's part sends it (terminal/output.cpp).
    // The outermost batch closed: the terminal is brought in step, or the
    // stream's bytes written.
    virtual void send_update() = 0;
    // An operation closed inside a batch: the stream's bytes so far go.
    virtual void send_stream_bytes() = 0;
};

[[gnu::always_inline]] inline ScreenPart& screen_part() { return static_cast<ScreenPart&>(session_base()); }
[[gnu::always_inline]] inline Console& console() { return screen_part().console; }
[[gnu::always_inline]] inline Transport& transport() { return screen_part().transport; }
[[gnu::always_inline]] inline OpenOutput& open_output() { return screen_part().open_output; }

}  // namespace lpda
