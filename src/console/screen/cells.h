// The screen's cells and the events that change the whole screen at once:
// the records the screen model, the known terminal and the renderer share.
#pragma once

#include <array>
#include <cstdint>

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

// What happened to the screen as a whole since the terminal was last brought
// in step: the renderer replays these as single control sequences instead of
// rewriting every cell.
struct ScreenEvent {
    enum class Kind { clear, scroll } kind;
    std::uint8_t fg;
    std::uint8_t bg;
};

}  // namespace lpda
