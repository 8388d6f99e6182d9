// The screen's cells and the events that change the whole screen at once:
// the records the screen model, the known terminal and the renderer share.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lpda {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int text_window_rows = 24;  // rows 1..24 scroll; row 25 stays
inline constexpr int zone_width = 14;
inline constexpr int pending_wrap_column = screen_columns + 1;

// Four bytes, the last always 0: a cell is then copied and compared as one
// word, here and in the fuzz build (whose sanitizer copies a three-byte record
// by a call); the byte more costs the program nothing it would notice.
struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = 7;  // PC colour 0..31 (16..31 blink)
    std::uint8_t bg = 0;  // PC colour 0..7
    std::uint8_t unused = 0;
    friend bool operator==(const Cell& a, const Cell& b) { return word(a) == word(b); }
    static std::uint32_t word(const Cell& cell) {
        std::uint32_t w;
        std::memcpy(&w, &cell, sizeof w);
        return w;
    }
    static Cell of_word(std::uint32_t w) { return std::bit_cast<Cell>(w); }
};
static_assert(sizeof(Cell) == 4);

using ScreenRow = std::array<Cell, screen_columns>;
using ScreenCells = std::array<ScreenRow, screen_rows>;

// The console's 25 rows, [row-1][column-1]. Rows 1..24, the text window, are
// kept in a ring, as terminal emulators keep their lines: a scroll moves
// where the window starts instead of copying 23 rows (a schedule of a
// thousand rows scrolls a thousand times). Row 25 stays where it is.
//
// A row handed out for writing gets a new version, from one count for all
// rows there are, so that a version stands for one content of a row for
// good (copies keep their rows' versions): what is derived from a row, the
// renderer's count of its blanks, is kept until the row changes.
//
// Its accessors are inlined wherever they are used, for the fuzz build's
// speed (an out-of-line copy would carry one unit's instrumentation); the
// program loses nothing by it.
class ScreenRows {
  public:
    [[gnu::always_inline]] ScreenRow& operator[](std::size_t row) {
        const std::size_t s = place(row);
        versions_[s] = ++versions_given_;
        return rows_[s];
    }
    [[gnu::always_inline]] const ScreenRow& operator[](std::size_t row) const { return rows_[place(row)]; }
    // 0 for a row never written.
    [[gnu::always_inline]] std::uint64_t version(std::size_t row) const { return versions_[place(row)]; }
    // Where a row is kept, 0..24: it moves with the row through scrolls.
    [[gnu::always_inline]] std::size_t place(std::size_t row) const {
        if (row >= text_window_rows) return row;
        const std::size_t r = row + first_;
        return r >= text_window_rows ? r - text_window_rows : r;
    }

    // Rows 2..24 become rows 1..23; row 24 is the former row 1, which the
    // caller blanks.
    void scroll_text_window() { first_ = first_ + 1 == text_window_rows ? 0 : first_ + 1; }
    void fill(Cell cell) {
        for (std::size_t s = 0; s < rows_.size(); ++s) {
            rows_[s].fill(cell);
            versions_[s] = ++versions_given_;
        }
    }
    // The rows in screen order.
    void copy_to(ScreenCells& rows) const {
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = (*this)[r];
    }
    friend bool operator==(const ScreenRows& a, const ScreenRows& b) {
        for (std::size_t r = 0; r < screen_rows; ++r) {
            if (a[r] != b[r]) return false;
        }
        return true;
    }

  private:
    ScreenCells rows_{};
    std::array<std::uint64_t, screen_rows> versions_{};
    std::size_t first_ = 0;  // where row 1 is stored
    static inline std::uint64_t versions_given_ = 0;
};

// What happened to the screen as a whole since the terminal was last brought
// in step: the renderer replays these as single control sequences instead of
// rewriting every cell.
struct ScreenEvent {
    enum class Kind { clear, scroll } kind;
    std::uint8_t fg;
    std::uint8_t bg;
};

}  // namespace lpda
