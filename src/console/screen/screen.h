// The console screen: 25 rows of 80 cells, the cursor with its pending-wrap
// column, the current colours and the destination of output.
//
// The cells are the truth; a terminal is only a rendering of them (see
// renderer.h). With the stream destination the cells are not used: the
// characters go to standard output as bytes with CR LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lpda {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int text_window_rows = 24;  // rows 1..24 scroll; row 25 stays
inline constexpr int zone_width = 14;
inline constexpr int pending_wrap_column = screen_columns + 1;

struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = 7;  // PC colour 0..31 (16..31 blink)
    std::uint8_t bg = 0;  // PC colour 0..7
    friend bool operator==(const Cell&, const Cell&) = default;
};

using ScreenRow = std::array<Cell, screen_columns>;
using ScreenCells = std::array<ScreenRow, screen_rows>;

enum class Destination { terminal, stream };

// What happened to the screen as a whole since the terminal was last brought
// in step: the renderer replays these as single control sequences instead of
// rewriting every cell.
struct ScreenEvent {
    enum class Kind { clear, scroll } kind;
    std::uint8_t fg;
    std::uint8_t bg;
};

enum class CursorShape { underline, block };

struct Console {
    ScreenCells cells{};  // [row-1][column-1]
    int row = 1;          // 1..24
    int col = 1;          // 1..81, 81 = pending wrap
    int fg = 7;
    int bg = 0;
    Destination destination = Destination::stream;
    int stream_col = 1;

    std::string stream_bytes;         // stream output not yet written
    std::vector<ScreenEvent> events;  // screen events not yet rendered

    // The terminal cursor is shown only while the line editor waits.
    bool cursor_shown = false;
    CursorShape cursor_shape = CursorShape::underline;

    int pending_bells = 0;  // bells to sound at the next rendering
};

Console& console();

// Puts the console back to its start with the given destination.
void reset_console(Destination destination);

// The cursor column of the rules: the screen's on a terminal, the stream
// column on a stream.
int cursor_column();

void put_char(unsigned char c);
void new_line();

// Writes each character of `text` with put_char: no fit rule, no zones (the
// line input's prompts and messages, the error report).
void put_text(std::string_view text);
void clear_screen();
void set_text_colour(int foreground);

}  // namespace lpda
