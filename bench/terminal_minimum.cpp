// The minimum cost model: a screen of cells, the model cursor the dialog
// moves, and the terminal cursor and colours that a thrifty renderer would
// know, with every byte it would have to send counted.
#include "terminal_minimum.h"

#include <array>
#include <string>

namespace lpda {

namespace {

constexpr int rows = 24;  // the text window; nothing here prints on row 25
constexpr int cols = 80;

struct Model {
    std::array<std::array<char, cols>, rows> cells{};
    int row = 1;
    int col = 1;       // 81: pending wrap
    int fg = 7;        // the dialog's colour: light grey, then yellow
    int term_row = 0;  // where the terminal cursor stands, when known
    int term_col = 0;
    bool term_known = false;
    int term_fg = -1;  // the terminal's colour, -1 unknown
    std::size_t bytes = 0;
};

std::size_t digits(int n) { return std::to_string(n).size(); }

int ansi_fg(int pc) { return pc == 14 ? 93 : 37; }  // the two colours the dialog uses

std::size_t cup_length(int r, int c) {
    if (r == 1 && c == 1) return 3;    // ESC [ H
    if (c == 1) return 3 + digits(r);  // ESC [ r H
    return 4 + digits(r) + digits(c);  // ESC [ r ; c H
}

void blank_all(Model& m) {
    for (auto& r : m.cells) r.fill(' ');
}

void reach(Model& m, int r, int c) {
    if (m.term_known && m.term_row == r && m.term_col == c) return;
    const std::size_t cup = cup_length(r, c);
    if (m.term_known && m.term_row == r && m.term_col < c && static_cast<std::size_t>(c - m.term_col) <= cup)
        m.bytes += static_cast<std::size_t>(c - m.term_col);
    else m.bytes += cup;
    m.term_row = r;
    m.term_col = c;
    m.term_known = true;
}

void colour(Model& m) {
    if (m.term_fg == m.fg) return;
    // ESC [ 0 ; f ; 40 m from an unknown state, else ESC [ f m.
    const std::size_t f = digits(ansi_fg(m.fg));
    m.bytes += m.term_fg < 0 ? 8 + f : 3 + f;
    m.term_fg = m.fg;
}

void scroll(Model& m) {
    if (!(m.term_known && m.term_row == rows)) reach(m, rows, 1);
    m.bytes += 1;  // LF on the bottom row of the scroll region
    for (int r = 0; r + 1 < rows; ++r) m.cells[r] = m.cells[r + 1];
    m.cells[rows - 1].fill(' ');
}

void line_feed(Model& m) {
    if (m.row < rows) ++m.row;
    else scroll(m);
}

void put(Model& m, char ch) {
    if (m.col > cols) {
        m.col = 1;
        line_feed(m);
    }
    char& cell = m.cells[m.row - 1][m.col - 1];
    if (!(ch == ' ' && cell == ' ')) {
        reach(m, m.row, m.col);
        colour(m);
        m.bytes += 1;
        cell = ch;
        m.term_col = m.col + 1;
    }
    ++m.col;
}

void clear(Model& m) {
    colour(m);
    m.bytes += 4;  // ESC [ 2 J
    blank_all(m);
    m.row = 1;
    m.col = 1;
}

}  // namespace

std::vector<std::size_t> minimum_bytes_at(std::string_view stream, const std::vector<ScreenChange>& changes,
                                          const std::vector<std::size_t>& marks) {
    Model m;
    blank_all(m);
    std::vector<std::size_t> out;
    std::size_t next_change = 0;
    std::size_t next_mark = 0;
    for (std::size_t i = 0; i <= stream.size(); ++i) {
        while (next_mark < marks.size() && marks[next_mark] == i) {
            reach(m, m.row, m.col > cols ? cols : m.col);
            out.push_back(m.bytes);
            ++next_mark;
        }
        while (next_change < changes.size() && changes[next_change].offset == i) {
            if (changes[next_change].kind == ScreenChange::Kind::clear) clear(m);
            else m.fg = 14;
            ++next_change;
        }
        if (i == stream.size()) break;
        const char ch = stream[i];
        if (ch == '\r') m.col = 1;
        else if (ch == '\n') line_feed(m);
        else put(m, ch);
    }
    return out;
}

}  // namespace lpda
