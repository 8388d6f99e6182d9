// The terminal renderer: replays clears and scrolls, then writes each run of
// cells that differs from what the terminal shows.
#include "console/terminal/renderer.h"

#include "console/terminal/terminal_part.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "console/screen/cp437.h"

namespace lpda {

namespace {

// PC colour order to ANSI colour order.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int visible_rows(const KnownTerminal& v) { return std::min(v.rows, screen_rows); }
int visible_cols(const KnownTerminal& v) { return std::min(v.cols, screen_columns); }
bool full_height(const KnownTerminal& v) { return v.rows >= screen_rows; }
// With 24 rows the terminal's own scroll of its whole screen is the text
// window's scroll (row 25 is not shown); with 25 the scroll region does it.
bool scrolls_text_window(const KnownTerminal& v) { return v.rows >= text_window_rows; }

// A cell's bytes are its value (no padding), so a row compares equal as a
// block of memory exactly when every cell does.
static_assert(std::has_unique_object_representations_v<Cell>);

// Eight bytes at a time in the loop, not memcmp, for the fuzz build's speed
// (its sanitizers check a memcmp's ranges byte by byte); as fast here.
bool same_cells(const Cell* a, const Cell* b, int count) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    std::size_t n = sizeof(Cell) * static_cast<std::size_t>(count);
    for (; n >= 8; n -= 8, pa += 8, pb += 8) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, pa, 8);
        std::memcpy(&wb, pb, 8);
        if (wa != wb) return false;
    }
    for (; n > 0; --n, ++pa, ++pb)
        if (*pa != *pb) return false;
    return true;
}

// What the terminal shows once cleared: every cell of the rows in view set
// to `cell`, the first row cell by cell, the others copied from it. The rows
// out of view are left as they are: they are compared with the screen only
// once they come into view, and that repaints, which clears again.
void fill_rows_in_view(KnownTerminal& v, Cell cell) {
    const int first = v.top - 1;
    const int last = std::min(screen_rows, v.top + visible_rows(v) - 1) - 1;
    v.shown[first].fill(cell);
    for (int r = first + 1; r <= last; ++r) v.shown[r] = v.shown[first];
}

// The decimal digits of n >= 0, straight into `out` (no string of their own:
// rows, columns and colour codes go out on every update).
void append_number(std::string& out, int n) {
    int scale = 1;
    while (n / scale >= 10) scale *= 10;
    for (; scale > 0; scale /= 10) out.push_back(static_cast<char>('0' + n / scale % 10));
}

void cup(KnownTerminal& v, std::string& out, int trow, int tcol) {
    out += "\x1b[";
    if (trow != 1 || tcol != 1) append_number(out, trow);
    if (tcol != 1) {
        out += ';';
        append_number(out, tcol);
    }
    out += 'H';
    v.cur_row = trow;
    v.cur_col = tcol;
    v.cur_known = true;
}

void place_terminal_cursor(KnownTerminal& v, std::string& out, int trow, int tcol) {
    if (v.cur_known && v.cur_row == trow && v.cur_col == tcol) return;
    cup(v, out, trow, tcol);
}

// The SGR code of a PC foreground colour (0..31; 16..31 blink in the same
// colours as 0..15): 30-37, or 90-97 for the bright ones.
int foreground_code(int fg) {
    const int base = fg & 15;
    return (base < 8 ? 30 : 90) + ansi_of_pc[base & 7];
}

void sgr(KnownTerminal& v, std::string& out, int fg, int bg) {
    if (v.sgr_fg == fg && v.sgr_bg == bg) return;
    // Only the foreground changes (and not its blinking): ESC [ f m.
    if (v.sgr_fg >= 0 && v.sgr_bg == bg && (v.sgr_fg >= 16) == (fg >= 16)) {
        out += "\x1b[";
        append_number(out, foreground_code(fg));
        out += 'm';
        v.sgr_fg = fg;
        return;
    }
    out += "\x1b[0;";
    if (fg >= 16) out += "5;";
    append_number(out, foreground_code(fg));
    out += ';';
    append_number(out, 40 + ansi_of_pc[bg & 7]);
    out += 'm';
    v.sgr_fg = fg;
    v.sgr_bg = bg;
}

bool is_ascii_glyph(unsigned char ch) { return ch >= 32 && ch < 127; }

// A gap of cells on the way to a changed one is written again only when it
// holds ASCII alone (see draw_row).
bool ascii_gap(const ScreenRow& row, int from, int to) {
    for (int g = from; g < to; ++g)
        if (!is_ascii_glyph(row[g - 1].ch)) return false;
    return true;
}

void put_glyph(const KnownTerminal& v, std::string& out, unsigned char ch) { append_glyph(out, ch, v.utf8); }

void set_region(KnownTerminal& v, std::string& out) {
    if (full_height(v)) {
        out += "\x1b[1;24r";
        v.region_set = true;
    } else if (v.region_set) {
        out += "\x1b[r";
        v.region_set = false;
    }
    v.cur_known = false;  // DECSTBM homes the cursor
}

// A cell erased by a terminal without bce: in its own default colours, which
// match no cell of the screen, so that every blank is written over it.
constexpr Cell erased_in_default_colours{' ', 0xFF, 0xFF};

// Erasing without bce is done in the terminal's default colours, so that a
// terminal that does have it (an unknown $TERM) shows the same as one that
// has not until the blanks are written.
void reset_colours(KnownTerminal& v, std::string& out) {
    out += "\x1b[0m";
    v.sgr_fg = v.sgr_bg = -1;
}

Cell erased_cell(const KnownTerminal& v, int fg, int bg) {
    if (!v.background_colour_erase) return erased_in_default_colours;
    return Cell{' ', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

void clear_all(KnownTerminal& v, std::string& out, int fg, int bg) {
    if (v.background_colour_erase) sgr(v, out, fg, bg);
    else reset_colours(v, out);
    out += "\x1b[2J";
    fill_rows_in_view(v, erased_cell(v, fg, bg));
    v.shown_valid = true;
}

void scroll_shown(KnownTerminal& v, std::string& out, const ScreenEvent& e, int count) {
    if (v.background_colour_erase) sgr(v, out, e.fg, e.bg);
    else reset_colours(v, out);
    place_terminal_cursor(v, out, text_window_rows, 1);
    out.append(static_cast<std::size_t>(count), '\n');
    // The known rows move by the whole count at once, row by row: one block
    // move would be a byte loop in the fuzz build; the same work here.
    const int moved = std::min(count, text_window_rows);
    for (int r = 0; r + moved < text_window_rows; ++r) v.shown[r] = v.shown[r + moved];
    for (int r = text_window_rows - moved; r < text_window_rows; ++r) v.shown[r].fill(erased_cell(v, e.fg, e.bg));
}

void replay_events(KnownTerminal& v, std::vector<ScreenEvent>& events, std::string& out) {
    for (std::size_t i = 0; i < events.size();) {
        const ScreenEvent& e = events[i];
        if (e.kind == ScreenEvent::Kind::clear) {
            clear_all(v, out, e.fg, e.bg);
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < events.size() && events[j].kind == ScreenEvent::Kind::scroll && events[j].fg == e.fg &&
               events[j].bg == e.bg)
            ++j;
        // A scroll only shifts what a terminal of 24 rows or more shows; a
        // shorter one is drawn again from the cells.
        if (v.shown_valid && scrolls_text_window(v)) scroll_shown(v, out, e, static_cast<int>(j - i));
        else v.shown_valid = false;
        i = j;
    }
    events.clear();
}

// Keeps the cursor among the rows and columns a small terminal shows.
void follow_cursor(KnownTerminal& v, const Console& c) {
    const int vr = visible_rows(v);
    int top = v.top;
    if (scrolls_text_window(v)) top = 1;
    else if (c.row < top) top = c.row;
    else if (c.row > top + vr - 1) top = c.row - vr + 1;
    const int vc = visible_cols(v);
    const int col = std::min(c.col, screen_columns);
    int left = v.left;
    if (col <= vc) left = 1;  // the start of the rows, where most of the text is
    else if (col < left || col > left + vc - 1) left = std::min(screen_columns - vc + 1, col - vc / 2);
    if (top != v.top || left != v.left) {
        v.top = top;
        v.left = left;
        v.shown_valid = false;
    }
}

// The blanks of screen row `r`, taken again only when the row has changed:
// a terminal shorter than 24 rows is drawn again at every scroll, and a
// scroll changes one row. Kept where the row is kept, so that they move
// with it.
const RowBlanks& blanks_of_row(const Console& c, std::size_t r) {
    std::array<RowBlanks, screen_rows>& kept = terminal_part().kept_blanks.rows;
    const std::uint64_t version = c.cells.version(r);
    RowBlanks& b = kept[c.cells.place(r)];
    if (version != 0 && b.version == version) return b;
    b.version = version;
    b.groups = 0;
    const ScreenRow& row = c.cells[r];
    const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
    // Four cells equal to the last group's blank are passed over at once,
    // with two comparisons of eight bytes.
    std::uint64_t two_of_last = 0;
    int col = 0;
    while (col < screen_columns) {
        if (b.groups > 0 && col + 4 <= screen_columns) {
            std::uint64_t w[2];
            std::memcpy(w, bytes + col * sizeof(Cell), sizeof w);
            if (w[0] == two_of_last && w[1] == two_of_last) {
                b.count[b.groups - 1] += 4;
                col += 4;
                continue;
            }
        }
        const Cell& cell = row[col];
        ++col;
        if (cell.ch != ' ') continue;
        const std::uint32_t word = Cell::word(cell);
        if (b.groups > 0 && word == b.blank[b.groups - 1]) {
            ++b.count[b.groups - 1];
            continue;
        }
        b.blank[b.groups] = word;
        b.count[b.groups] = 1;
        ++b.groups;
        two_of_last = word * 0x1'0000'0001ULL;
    }
    return b;
}

// A repaint clears in the colours most blank cells have, so that as few
// cells as possible are written again: counted in reading order, the first
// pair to pass the best count so far wins. While the blanks met are of one
// pair only that pair's count moves, so a group of them is counted at once,
// with the same outcome; and the count stops at the end of a row once no
// other pair could pass the best one even if every cell left were its blank.
Cell most_common_blank(const Console& c) {
    int counts[32][8] = {};
    Cell best{' ', static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)};
    int best_count = 0;
    int blanks = 0;  // counted so far, of every pair
    for (std::size_t r = 0; r < screen_rows; ++r) {
        const RowBlanks& row = blanks_of_row(c, r);
        for (int g = 0; g < row.groups; ++g) {
            const Cell blank = Cell::of_word(row.blank[g]);
            blanks += row.count[g];
            const int total = counts[blank.fg & 31][blank.bg & 7] += row.count[g];
            if (total > best_count) {
                best_count = total;
                best = blank;
            }
        }
        const int cells_left = static_cast<int>(screen_rows - 1 - r) * screen_columns;
        if (best_count > blanks - best_count + cells_left) return best;
    }
    return best;
}

// Short gaps of unchanged cells are cheaper to write again than to jump.
constexpr int max_gap = 3;

// The first column from `col` up to `last` whose cell differs between the two
// rows, or last + 1. Equal cells are passed over a block at a time, with one
// comparison each: an update that changes a few cells of a row does not look
// at each of the others.
int next_changed_column(const ScreenRow& a, const ScreenRow& b, int col, int last) {
    if (col > last || !(a[col - 1] == b[col - 1])) return col;  // a run of changed cells goes on
    constexpr int block = 8;
    while (col + block - 1 <= last && same_cells(&a[col - 1], &b[col - 1], block)) col += block;
    while (col <= last && a[col - 1] == b[col - 1]) ++col;
    return col;
}

// Moves the terminal cursor right along its row to terminal column `tcol` by
// writing the cells on the way again, when they are few and ASCII alone;
// gives whether it did. `shift` is how far the columns shown are moved right.
bool step_right_over_gap(KnownTerminal& v, std::string& out, const ScreenRow& model, int trow, int tcol, int shift) {
    if (!v.cur_known || v.cur_row != trow || v.cur_col >= tcol || tcol - v.cur_col > max_gap ||
        !ascii_gap(model, v.cur_col + shift, tcol + shift))
        return false;
    for (int g = v.cur_col + shift; g < tcol + shift; ++g) {
        const Cell& cell = model[g - 1];
        sgr(v, out, cell.fg, cell.bg);
        put_glyph(v, out, cell.ch);
    }
    v.cur_col = tcol;
    return true;
}

// The changed cells from `col` on that go out as their glyphs alone, the
// cursor standing on the first of them: ASCII in the colours the terminal
// writes with, short of the last column shown (after which the cursor's
// place is not trusted). Writes them and gives the column after them: what
// the cell-by-cell loop would send for them, without its checks for each.
int write_changed_ascii_run(KnownTerminal& v, std::string& out, const ScreenRow& model, ScreenRow& shown, int col,
                            int last) {
    const int shift = v.left - 1;
    const int vc = visible_cols(v);
    char glyphs[screen_columns];
    int count = 0;
    for (; col <= last && col - shift < vc; ++col) {
        const Cell& cell = model[col - 1];
        if (cell == shown[col - 1] || cell.fg != v.sgr_fg || cell.bg != v.sgr_bg || !is_ascii_glyph(cell.ch)) break;
        glyphs[count++] = static_cast<char>(cell.ch);
        shown[col - 1] = cell;
    }
    out.append(glyphs, static_cast<std::size_t>(count));
    v.cur_col += count;
    return col;
}

// Writes the cells of screen row `srow` among columns first..last that differ
// from what the terminal shows.
void draw_row(KnownTerminal& v, const Console& c, std::string& out, int srow, int first, int last) {
    const ScreenRow& model = c.cells[srow - 1];
    ScreenRow& shown = v.shown[srow - 1];
    const int vc = visible_cols(v);
    const int shift = v.left - 1;  // terminal column tc shows screen column tc + shift
    const int from = std::max(first, 1 + shift);
    const int to = std::min(last, vc + shift);
    // Most rows an update touches hold what they held: one comparison each.
    if (from > to || same_cells(&model[from - 1], &shown[from - 1], to - from + 1)) return;
    const int trow = srow - v.top + 1;
    for (int col = from;; ++col) {
        col = next_changed_column(model, shown, col, to);
        if (col > to) break;
        const int tc = col - shift;
        // Reach the changed cell: by writing a short gap on the same row, or by CUP.
        if (!step_right_over_gap(v, out, model, trow, tc, shift)) place_terminal_cursor(v, out, trow, tc);
        const Cell& cell = model[col - 1];
        sgr(v, out, cell.fg, cell.bg);
        put_glyph(v, out, cell.ch);
        shown[col - 1] = cell;
        // Past the last column shown (80, or a narrower terminal's last) the
        // terminal's own cursor state is not trusted: the next write places
        // it absolutely. So after a glyph outside ASCII: a terminal may draw
        // it two columns wide (the East Asian ambiguous widths), and the rest
        // of the row must not shift with it.
        if (tc >= vc || !is_ascii_glyph(cell.ch)) {
            v.cur_known = false;
            continue;
        }
        v.cur_col = tc + 1;
        col = write_changed_ascii_run(v, out, model, shown, col + 1, to) - 1;
    }
}

void show_cursor(KnownTerminal& v, const Console& c, std::string& out) {
    const int trow = c.row - v.top + 1;
    const int shift = v.left - 1;
    const int tcol = std::min(c.col, screen_columns) - shift;
    // A short step right on the same row: the cells are written again, as in draw_row.
    step_right_over_gap(v, out, c.cells[c.row - 1], trow, tcol, shift);
    place_terminal_cursor(v, out, trow, tcol);
    const int want = c.cursor_shape == CursorShape::block ? 1 : 0;
    if (v.shape != want) {
        if (v.linux_console) out += want ? "\x1b[?4c" : "\x1b[?2c";
        else out += want ? "\x1b[1 q" : "\x1b[3 q";
        v.shape = want;
    }
    if (!v.cursor_visible) {
        out += "\x1b[?25h";
        v.cursor_visible = true;
    }
}

}  // namespace

void render_start(KnownTerminal& v, std::string& out) {
    out += "\x1b[?1l";    // normal cursor keys
    out += "\x1b>";       // numeric keypad
    out += "\x1b[4l";     // insert mode off
    out += "\x1b[?6l";    // origin mode off
    out += "\x1b(B\x0f";  // ASCII in G0, G0 selected
    // Modes another program may have left on, whose reports would arrive
    // among the keys: the mouse's (its three kinds of tracking and the SGR
    // form of the reports), bracketed paste, and xterm's modifyOtherKeys,
    // which sends Ctrl-C as an escape sequence. The Linux console, which
    // has no modifyOtherKeys, is not sent its reset.
    out += "\x1b[?1000l";
    out += "\x1b[?1002l";
    out += "\x1b[?1003l";
    out += "\x1b[?1006l";
    out += "\x1b[?2004l";
    if (!v.linux_console) out += "\x1b[>4m";
    out += v.keypad_transmit;  // the keys of the terminal description
    out += "\x1b[?25l";
    v.cursor_visible = false;
    set_region(v, out);
    v.shown_valid = false;
    v.sgr_fg = v.sgr_bg = -1;
}

void render_invalidate(KnownTerminal& v) {
    v.shown_valid = false;
    v.cur_known = false;
    v.sgr_fg = v.sgr_bg = -1;
    v.region_set = false;
    v.top = 1;
    v.left = 1;
    v.shape = -1;
    v.cursor_visible = true;  // not known: hidden again before anything is written
}

void render_update(KnownTerminal& v, Transport& t, const Console& c, std::string& out) {
    // One buffer for every update of the run: most updates are a few bytes,
    // and none allocates anew.
    std::string& body = terminal_part().render_body;
    body.clear();
    if (!v.region_set && full_height(v)) set_region(v, body);
    replay_events(v, t.events, body);
    follow_cursor(v, c);
    const int last_row = std::min(screen_rows, v.top + visible_rows(v) - 1);
    if (!v.shown_valid) {
        const Cell blank = most_common_blank(c);
        clear_all(v, body, blank.fg, blank.bg);
        for (int srow = v.top; srow <= last_row; ++srow) {
            draw_row(v, c, body, srow, 1, screen_columns);
            t.touched[srow - 1] = TouchedColumns{};
        }
    } else {
        // Only where the screen model wrote can a cell differ from what the
        // terminal shows. The rows out of view are not drawn (bringing them
        // into view repaints) and keep their marks.
        for (int srow = v.top; srow <= last_row; ++srow) {
            TouchedColumns& span = t.touched[srow - 1];
            if (span.first > span.last) continue;
            draw_row(v, c, body, srow, span.first, span.last);
            span = TouchedColumns{};
        }
    }

    // The cursor is hidden while the screen is written.
    if (!body.empty() && v.cursor_visible) {
        out += "\x1b[?25l";
        v.cursor_visible = false;
    }
    out += body;
    if (t.cursor_shown) {
        show_cursor(v, c, out);
    } else if (v.cursor_visible) {
        out += "\x1b[?25l";
        v.cursor_visible = false;
    }
    out.append(static_cast<std::size_t>(t.pending_bells), '\a');
    t.pending_bells = 0;
}

void render_end(KnownTerminal& v, const Console& c, std::string& out) {
    char buf[128];
    out.append(buf, render_end_signal_safe(v, c, EndPlace::where_left, buf, sizeof buf));
    v.region_set = false;
    v.cur_known = false;
    v.cursor_visible = true;
    v.sgr_fg = v.sgr_bg = -1;
    v.shape = -1;
}

namespace {

// The last of rows 1..24 that holds anything but blanks; 0 when none does
// (row 25 is never written).
int last_row_written(const Console& c) {
    for (int r = text_window_rows; r >= 1; --r) {
        for (const Cell& cell : c.cells[static_cast<std::size_t>(r - 1)])
            if (cell.ch != ' ') return r;
    }
    return 0;
}

}  // namespace

std::size_t render_end_signal_safe(const KnownTerminal& v, const Console& c, EndPlace place, char* buf,
                                   std::size_t capacity) {
    std::size_t n = 0;
    auto put = [&](const char* s) {
        while (*s && n < capacity) buf[n++] = *s++;
    };
    auto put_int = [&](int x) {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + x % 10);
            x /= 10;
        } while (x > 0 && k < 11);
        while (k > 0 && n < capacity) buf[n++] = digits[--k];
    };
    put("\x18");  // CAN: ends a sequence a signal may have cut short
    put("\x1b[0m");
    put(v.linux_console ? "\x1b[?0c" : "\x1b[0 q");
    put(v.keypad_local);
    put("\x1b[r");
    const int vr = std::max(1, visible_rows(v));
    const int vc = std::max(1, visible_cols(v));
    auto put_cup = [&](int trow, int tcol) {
        put("\x1b[");
        put_int(trow);
        put(";");
        put_int(tcol);
        put("H");
    };
    if (place == EndPlace::where_left) {
        put_cup(std::clamp(c.row - v.top + 1, 1, vr), std::clamp(std::min(c.col, screen_columns) - v.left + 1, 1, vc));
        // The cursor in the pending-wrap column: the next character, the
        // shell's prompt, goes on a new row and must not overwrite column 80.
        if (c.col >= pending_wrap_column) put("\r\n");
    } else {
        // Column 1 of the row below the last one written: from that row a
        // new line, which scrolls where it is the terminal's last (the scroll
        // region is reset already).
        const int last = last_row_written(c) - v.top + 1;
        if (last < 1) {
            put_cup(1, 1);
        } else {
            put_cup(std::min(last, vr), 1);
            put("\r\n");
        }
    }
    put("\x1b[?25h");
    return n;
}

}  // namespace lpda
